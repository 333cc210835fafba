/*
 * Runs whole duels from scripted keys and checks positions, markers, bars and magic points at
 * chosen passes. Each test schedules its keys, actions and snapshots on a DuelScript, then calls
 * run, and only afterwards reads the snapshots, which are filled in while the duel runs. What is
 * scheduled for a pass happens before that pass takes its key, so the effect of a key at pass n is
 * first seen at pass n + 1. Checks on the live display have to sit inside at_pass actions.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "duel/arena.h"
#include "duel/duel_script.h"
#include "duel/status_strip.h"
#include "platform/display.h"
#include "support/case_name.h"

namespace vornlisk::testing {
namespace {

// The reader keeps a reference, so the snapshot must outlive it; here the snapshots belong to the
// test's DuelScript.
PixelReader reader_of(const DuelSnapshot& snapshot) {
    return [&snapshot](int x, int y) { return snapshot.pixel(x, y); };
}

// A duellist's picture is 48 pixels square with its top left corner at x, y, hence the inclusive +
// 47.
bool in_box(const Mage& mage, int x, int y) {
    return x >= mage.x && x <= mage.x + 47 && y >= mage.y && y <= mage.y + 47;
}

// Inside the frame the arena shows the two pictures (XOR 8) on colour 8 and
// nothing else; for boxes that do not overlap.
::testing::AssertionResult arena_shows_only_duellists(const DuelSnapshot& s) {
    for (int y = 18; y <= 198; ++y)
        for (int x = 1; x <= 318; ++x) {
            // KALDREN's box is tested first, so a pixel in both boxes would be expected as 0x18,
            // although XOR gives 0x38 there. That is why the boxes must not overlap.
            const int expected = in_box(s.kaldren, x, y) ? 0x18 : in_box(s.bryx, x, y) ? 0x28 : 8;
            if (s.pixel(x, y) != expected)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << s.pixel(x, y) << ", expected " << expected;
        }
    return ::testing::AssertionSuccess();
}

TEST(DuelStart, duellists_stand_at_their_corners_with_full_bars_and_no_marker) {
    DuelScript script;
    const DuelSnapshot& start = script.snapshot_at_pass(1);
    // The snapshot for pass 1 was scheduled first, but the markers and the text colour are read
    // from the running machine, so they are checked at that pass and not after the run.
    script.at_pass(1, [] {
        expect_markers(0, 0);
        EXPECT_EQ(machine().display.text_colour, 7);
    });
    EXPECT_EQ(script.run(), ExitStatus::Normal);

    EXPECT_EQ(start.kaldren.x, 135);
    EXPECT_EQ(start.kaldren.y, 20);
    EXPECT_EQ(start.bryx.x, 130);
    EXPECT_EQ(start.bryx.y, 145);
    for (const Mage& mage : {start.kaldren, start.bryx}) {
        // Spell 1 is already selected although no marker shows yet; markers appear at the first
        // press of a select key.
        EXPECT_EQ(mage.selected_spell, 1);
        EXPECT_EQ(mage.cast_request, 0);
        EXPECT_EQ(mage.shot.active, 0);
    }
    EXPECT_TRUE(arena_shows_only_duellists(start));
    for (const StripBar& bar : {bryx_hit_bar, bryx_magic_bar, kaldren_hit_bar, kaldren_magic_bar})
        EXPECT_TRUE(bar_shows(reader_of(start), bar, 0));
    EXPECT_EQ(start.pixel(0, 17), 9);
    EXPECT_EQ(start.pixel(162, 0), 5);
}

struct Presses {
    KeyPress key;
    int count;
};

struct MoveCase {
    std::string name;
    std::vector<Presses> presses;  // one key every 4 passes, in this order
    bool kaldren_moves;
    std::int16_t x, y;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class DuelMoves : public ::testing::TestWithParam<MoveCase> {};

// Each case presses past the bound, so its last press is stepped back: the
// duellist must stand erased and redrawn in place.
TEST_P(DuelMoves, stop_at_the_bounds_and_redraw_in_place) {
    const MoveCase& c = GetParam();
    DuelScript script;
    std::int64_t pass = 4;
    // Pass moves on by 4 after the last press as well, so the snapshot comes four passes after it:
    // 14 presses fall on passes 4 to 56 and the snapshot on 60.
    for (const Presses& p : c.presses)
        for (int i = 0; i < p.count; ++i, pass += 4) script.key_at_pass(pass, p.key);
    const DuelSnapshot& end = script.snapshot_at_pass(pass);
    script.run();

    const Mage& moved = c.kaldren_moves ? end.kaldren : end.bryx;
    EXPECT_EQ(moved.x, c.x);
    EXPECT_EQ(moved.y, c.y);
    EXPECT_TRUE(arena_shows_only_duellists(end));
}

// A step is 10 pixels. KALDREN going right from 135 reaches 265 with 13 presses, and the 14th is
// refused. In kaldren_down and bryx_up BRYX first walks to the side, because the two boxes would
// otherwise overlap at the end and the pixel check could not be used.
INSTANTIATE_TEST_SUITE_P(
    Bounds, DuelMoves,
    ::testing::Values(MoveCase{"kaldren_right", {{right_arrow(), 14}}, true, 265, 20},
                      MoveCase{"kaldren_left", {{left_arrow(), 13}}, true, 25, 20},
                      MoveCase{"kaldren_up", {{up_arrow(), 1}}, true, 135, 20},
                      MoveCase{"kaldren_down", {{char_key('6'), 14}, {down_arrow(), 15}}, true, 135, 150},
                      MoveCase{"bryx_right", {{char_key('6'), 15}}, false, 270, 145},
                      MoveCase{"bryx_left", {{char_key('4'), 12}}, false, 20, 145},
                      MoveCase{"bryx_up", {{char_key('4'), 12}, {char_key('8'), 13}}, false, 20, 25},
                      MoveCase{"bryx_down", {{char_key('2'), 1}}, false, 130, 145}),
    vornlisk::testing::case_name);

TEST(DuelMoves, a_move_into_the_other_box_erases_the_overlapped_part_of_the_other) {
    DuelScript script;
    // Twelve steps of 10 take KALDREN from 20 to 140, while BRYX stays at (130, 145). The last
    // step clears the old box, rows 130 to 177, to the arena colour and then XORs KALDREN into
    // rows 140 to 187. Row 160 was therefore cleared first, row 180 still held BRYX, and row 190
    // lies below both boxes.
    for (int i = 0; i < 12; ++i) script.key_at_pass(4 + 4 * i, down_arrow());
    const DuelSnapshot& s = script.snapshot_at_pass(100);
    script.run();

    ASSERT_EQ(s.kaldren.y, 140);
    EXPECT_EQ(s.pixel(150, 160), 0x18);  // BRYX erased under KALDREN's old box
    EXPECT_EQ(s.pixel(150, 180), 0x38);  // KALDREN XORed onto BRYX
    EXPECT_EQ(s.pixel(150, 190), 0x28);  // BRYX below KALDREN
    EXPECT_EQ(s.pixel(132, 150), 0x28);  // BRYX left of KALDREN's columns
}

TEST(DuelSelection, advances_wrap_round_and_keep_one_marker_per_duellist) {
    DuelScript script;
    // Upper and lower case alternate to show that both select for KALDREN. His kind goes 2, 3, 4,
    // 1, 2 at passes 4 to 20, and the 0 key then moves BRYX from 1 to 2.
    const char presses[] = {'A', 'a', 'A', 'a', 'A'};
    for (int i = 0; i < 5; ++i) script.key_at_pass(4 + 4 * i, presses[i]);
    script.key_at_pass(24, '0');
    // The first press of either select key shows both markers.
    script.at_pass(5, [] { expect_markers(2, 1); });
    script.at_pass(13, [] { expect_markers(4, 1); });
    script.at_pass(17, [] { expect_markers(1, 1); });
    script.at_pass(21, [] { expect_markers(2, 1); });
    script.at_pass(25, [] { expect_markers(2, 2); });
    const DuelSnapshot& end = script.snapshot_at_pass(25);
    script.run();
    EXPECT_EQ(end.kaldren.selected_spell, 2);
    EXPECT_EQ(end.bryx.selected_spell, 2);
}

TEST(DuelKeys, keys_outside_the_table_change_nothing) {
    DuelScript script;
    const DuelSnapshot& before = script.snapshot_at_pass(3);
    // Several are neighbours of keys that do work, such as the digits around the move keys and the
    // code one past M, the scan code of the right arrow.
    const std::vector<KeyPress> others{
        char_key('q'),        char_key('7'), char_key('9'),          char_key('1'),
        char_key('\r'),       char_key(27),  extended_key(scan::f1), extended_key(scan::home),
        extended_key('M' + 1)};
    for (std::size_t i = 0; i < others.size(); ++i)
        script.key_at_pass(4 + static_cast<std::int64_t>(i), others[i]);
    const DuelSnapshot& after = script.snapshot_at_pass(40);
    script.run();
    // Comparing the whole picture also catches stray drawing that the record checks below would
    // miss.
    EXPECT_EQ(after.display.picture, before.display.picture);
    EXPECT_EQ(after.kaldren.x, before.kaldren.x);
    EXPECT_EQ(after.bryx.y, before.bryx.y);
    EXPECT_EQ(after.kaldren.selected_spell, 1);
    EXPECT_EQ(after.kaldren.cast_request + after.bryx.cast_request, 0);
}

TEST(DuelKeys, minus_restores_bryx_hit_points_and_the_bar_follows_at_the_next_settle) {
    DuelScript script;
    script.at_pass(2, [] {
        bryx.damage = 20;
        // Writing the record does not repaint anything, so the bar is drawn here; otherwise it
        // would show 0 from the start and the delay could not be seen.
        draw_status_bars(kaldren, bryx);
    });
    script.key_at_pass(4, '-');
    const DuelSnapshot& after_minus = script.snapshot_at_pass(5);
    // The cast makes the duel redraw the bars. The minus key alone changes only the record, so at
    // pass 5 the bar still shows 20 against a damage of 0.
    script.key_at_pass(8, 'z');
    const DuelSnapshot& after_cast = script.snapshot_at_pass(9);
    script.run();

    EXPECT_EQ(after_minus.bryx.damage, 0);
    EXPECT_TRUE(bar_shows(reader_of(after_minus), bryx_hit_bar, 20));
    EXPECT_TRUE(bar_shows(reader_of(after_cast), bryx_hit_bar, 0));
}

// Magic comes back every 10000 passes, keys or not; a value of 1 drops to 0.
TEST(DuelRegain, both_duellists_regain_two_magic_points_every_ten_thousand_passes) {
    DuelScript script;
    script.at_pass(1, [] {
        kaldren.magic_spent = 3;
        bryx.magic_spent = 0;
        draw_status_bars(kaldren, bryx);
        fill_box(185, 9, 229, 13, 99);  // shows whether BRYX's unchanged bar is redrawn
    });
    // The q key does nothing in the duel, so these presses only show that passes which take a key
    // count towards the interval too.
    for (std::int64_t pass = 100; pass < 20000; pass += 1000) script.key_at_pass(pass, 'q');
    const DuelSnapshot& before = script.snapshot_at_pass(10000);
    // The snapshot at 10000 is taken before that pass does its work and still finds 3; the one at
    // 10001 finds 3 - 2 = 1. At pass 20000 the remaining 1 goes to 0 and not to -1.
    const DuelSnapshot& first = script.snapshot_at_pass(10001);
    const DuelSnapshot& not_yet = script.snapshot_at_pass(20000);
    const DuelSnapshot& second = script.snapshot_at_pass(20001);
    script.run();

    EXPECT_EQ(before.kaldren.magic_spent, 3);
    EXPECT_EQ(before.pixel(200, 10), 99);
    EXPECT_EQ(first.kaldren.magic_spent, 1);
    EXPECT_EQ(first.bryx.magic_spent, 0);
    EXPECT_TRUE(bar_shows(reader_of(first), kaldren_magic_bar, 1));
    EXPECT_TRUE(bar_shows(reader_of(first), bryx_magic_bar, 0));
    EXPECT_EQ(not_yet.kaldren.magic_spent, 1);
    EXPECT_EQ(second.kaldren.magic_spent, 0);
    EXPECT_TRUE(bar_shows(reader_of(second), kaldren_magic_bar, 0));
}

}  // namespace
}  // namespace vornlisk::testing
