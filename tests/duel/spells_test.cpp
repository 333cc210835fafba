#include "duel/spells.h"

#include <gtest/gtest.h>

#include <ostream>

#include "duel/duel_script.h"
#include "duel/status_strip.h"
#include "platform/display.h"
#include "support/text_cells.h"

namespace vornlisk::testing {
namespace {

PixelReader reader_of(const DuelSnapshot& snapshot) {
    return [&snapshot](int x, int y) { return snapshot.pixel(x, y); };
}

// With both duellists at their starts, a spell between them moves one column
// and 25 rows a step: KALDREN's reaches BRYX's corner (130, 145) at its fifth
// step, at pass 150, since the spells step every 30 passes.
constexpr std::int64_t fifth_step = 150;

TEST(SpellCast, the_first_cast_of_a_program_costs_five_and_aims_at_the_opponent_corner) {
    DuelScript script;
    script.key_at_pass(4, 'Z');
    const DuelSnapshot& s = script.snapshot_at_pass(5);
    script.run();

    EXPECT_EQ(s.kaldren.magic_spent, 5);  // 1 + floor(0.7055475 x 7)
    EXPECT_TRUE(bar_shows(reader_of(s), kaldren_magic_bar, 5));
    const SpellShot& shot = s.kaldren.shot;
    EXPECT_EQ(shot.active, 1);
    EXPECT_EQ(shot.x, 135);
    EXPECT_EQ(shot.y, 20);
    EXPECT_EQ(shot.target_x, 130);
    EXPECT_EQ(shot.target_y, 145);
    EXPECT_EQ(shot.slope, -25.0f);
    EXPECT_EQ(shot.intercept, 3395.0f);
    EXPECT_EQ(shot.kind, 1);
    EXPECT_EQ(s.kaldren.cast_request, 1);
}

TEST(SpellFlight, a_spell_at_a_duellist_who_stays_still_hits_and_leaves_its_trail) {
    DuelScript script;
    script.key_at_pass(1, 'A');
    script.key_at_pass(2, 'A');  // FIREBALL, kind 3
    script.key_at_pass(4, 'z');
    const DuelSnapshot& before = script.snapshot_at_pass(fifth_step);
    const DuelSnapshot& after = script.snapshot_at_pass(fifth_step + 1);
    script.run();

    EXPECT_EQ(before.kaldren.shot.x, 131);
    EXPECT_EQ(before.kaldren.shot.y, 120);
    EXPECT_EQ(before.bryx.damage, 0);
    EXPECT_EQ(after.bryx.damage, 3);  // 1 + floor(0.5334240 x 5)
    EXPECT_TRUE(bar_shows(reader_of(after), bryx_hit_bar, 3));
    EXPECT_EQ(after.kaldren.shot.active, 0);
    EXPECT_EQ(after.kaldren.shot.x, 0);
    EXPECT_EQ(after.kaldren.shot.target_y, 0);
    EXPECT_EQ(after.kaldren.cast_request, 0);

    const int fireball = spell_pixel(3);
    EXPECT_EQ(after.pixel(135, 20), 0x18 ^ fireball);  // the first picture, on KALDREN
    EXPECT_EQ(after.pixel(134, 45), 8 ^ fireball);
    EXPECT_EQ(after.pixel(131, 120), 8 ^ fireball);
    EXPECT_EQ(after.pixel(149, 138), 8 ^ fireball);
    EXPECT_EQ(after.pixel(130, 145), 0x28);  // never drawn where it hits
    EXPECT_EQ(after.pixel(150, 139), 8);
}

TEST(SpellFlight, overlapping_pictures_of_a_trail_cancel_out_by_xor) {
    DuelScript script;
    for (int i = 0; i < 14; ++i) script.key_at_pass(1 + i, '6');  // BRYX to (270, 145)
    script.key_at_pass(20, 'Z');
    const DuelSnapshot& s = script.snapshot_at_pass(61);  // two steps: pictures at (135, 20) and (136, 21)
    script.run();

    ASSERT_EQ(s.bryx.x, 270);
    EXPECT_EQ(s.kaldren.shot.x, 137);
    EXPECT_EQ(s.kaldren.shot.y, 22);
    const int pricker = spell_pixel(1);
    EXPECT_EQ(s.pixel(135, 20), 0x18 ^ pricker);  // first picture only
    EXPECT_EQ(s.pixel(135, 38), 0x18 ^ pricker);
    EXPECT_EQ(s.pixel(140, 25), 0x18);  // both pictures
    EXPECT_EQ(s.pixel(153, 38), 0x18);
    EXPECT_EQ(s.pixel(154, 39), 0x18 ^ pricker);  // second picture only
}

TEST(SpellFlight, a_dodged_spell_ends_on_the_old_corner_and_frees_its_caster) {
    DuelScript script;
    script.key_at_pass(4, 'Z');
    script.key_at_pass(8, '6');   // BRYX steps aside to (140, 145)
    script.key_at_pass(20, 'Z');  // while the spell flies: nothing
    const DuelSnapshot& flying = script.snapshot_at_pass(21);
    const DuelSnapshot& last = script.snapshot_at_pass(fifth_step);
    const DuelSnapshot& ended = script.snapshot_at_pass(fifth_step + 1);
    script.key_at_pass(160, 'Z');
    const DuelSnapshot& again = script.snapshot_at_pass(161);
    script.run();

    EXPECT_EQ(flying.kaldren.magic_spent, 5);
    EXPECT_EQ(last.kaldren.shot.active, 1);
    EXPECT_EQ(ended.kaldren.shot.active, 0);
    EXPECT_EQ(ended.kaldren.shot.x, 0);
    EXPECT_EQ(ended.kaldren.cast_request, 0);
    EXPECT_EQ(ended.bryx.damage, 0);
    EXPECT_EQ(ended.pixel(140, 145), 0x28);
    EXPECT_EQ(again.kaldren.magic_spent, 9);  // 5 + 1 + floor(0.5334240 x 7)
    EXPECT_EQ(again.kaldren.shot.active, 1);
    EXPECT_EQ(again.kaldren.shot.target_x, 140);
}

TEST(SpellRequests, a_standing_request_is_launched_first_by_the_other_cast_key) {
    DuelScript script;
    script.at_pass(1, [] { kaldren.magic_spent = 44; });
    script.key_at_pass(4, 'Z');
    const DuelSnapshot& refused = script.snapshot_at_pass(5);
    script.key_at_pass(10004, '5');  // after the return of magic points at pass 10000
    const DuelSnapshot& both = script.snapshot_at_pass(10005);
    script.run();

    EXPECT_EQ(refused.kaldren.shot.active, 0);
    EXPECT_EQ(refused.kaldren.cast_request, 1);
    EXPECT_EQ(both.kaldren.shot.active, 1);
    EXPECT_EQ(both.bryx.shot.active, 1);
    EXPECT_EQ(both.kaldren.magic_spent, 44);  // 42 + 5, clamped
    EXPECT_EQ(both.bryx.magic_spent, 4);      // the second draw: 1 + floor(0.5334240 x 7)
}

TEST(SpellRequests, a_standing_request_is_cleared_by_a_step_of_the_other_spell) {
    DuelScript script;
    script.at_pass(1, [] { kaldren.magic_spent = 44; });
    script.key_at_pass(4, 'Z');
    script.key_at_pass(8, '5');
    const DuelSnapshot& standing = script.snapshot_at_pass(30);
    const DuelSnapshot& cleared = script.snapshot_at_pass(31);
    script.run();

    EXPECT_EQ(standing.kaldren.cast_request, 1);
    EXPECT_EQ(standing.bryx.shot.active, 1);
    EXPECT_EQ(cleared.kaldren.cast_request, 0);
    EXPECT_EQ(cleared.bryx.cast_request, 1);
}

// BRYX walks up into the path after the third step; he is hit at the fourth,
// short of his old corner, and not while he walks.
TEST(SpellHits, a_duellist_who_walks_into_the_path_is_hit_at_the_next_step) {
    DuelScript script;
    script.key_at_pass(4, 'Z');
    for (std::int64_t pass : {92, 96, 100}) script.key_at_pass(pass, '8');  // BRYX to (130, 115)
    const DuelSnapshot& walked = script.snapshot_at_pass(120);
    const DuelSnapshot& hit = script.snapshot_at_pass(121);
    script.run();

    EXPECT_EQ(walked.bryx.y, 115);
    EXPECT_EQ(walked.bryx.damage, 0);
    EXPECT_EQ(walked.kaldren.shot.y, 95);
    EXPECT_EQ(hit.bryx.damage, 3);
    EXPECT_EQ(hit.kaldren.shot.active, 0);
}

// KALDREN walks into the point of BRYX's spell; at the next step of his own
// spell, which hits BRYX, both hits are found in one resolve, BRYX's first.
TEST(SpellHits, two_hits_in_one_resolve_draw_their_damage_bryx_spell_first) {
    DuelScript script;
    script.key_at_pass(4, 'Z');
    script.key_at_pass(8, '5');
    script.key_at_pass(140, left_arrow());  // KALDREN to (125, 20): BRYX's spell at (134, 45) is in his box
    const DuelSnapshot& s = script.snapshot_at_pass(fifth_step + 1);
    script.run();

    EXPECT_EQ(s.kaldren.damage, 3);  // the third draw: 1 + floor(0.5795186 x 5)
    EXPECT_EQ(s.bryx.damage, 2);     // the fourth: 1 + floor(0.2895625 x 5)
    EXPECT_EQ(s.kaldren.shot.active + s.bryx.shot.active, 0);
}

struct MagicCase {
    std::int16_t spent_before;
    bool launches;
    std::int16_t spent_after;
};

void PrintTo(const MagicCase& c, std::ostream* os) { *os << c.spent_before << " spent before the cast"; }

class SpellMagic : public ::testing::TestWithParam<MagicCase> {};

TEST_P(SpellMagic, a_cast_needs_at_most_42_spent_and_is_clamped_to_44) {
    const MagicCase c = GetParam();
    DuelScript script;
    script.at_pass(1, [&c] { kaldren.magic_spent = c.spent_before; });
    script.key_at_pass(4, 'Z');
    const DuelSnapshot& s = script.snapshot_at_pass(5);
    script.run();

    EXPECT_EQ(s.kaldren.shot.active, c.launches ? 1 : 0);
    EXPECT_EQ(s.kaldren.magic_spent, c.spent_after);
    // A refused cast draws no random number.
    EXPECT_EQ(script.test_machine.machine.random.state == RandomState{}.state, !c.launches);
}

INSTANTIATE_TEST_SUITE_P(Limits, SpellMagic,
                         ::testing::Values(MagicCase{38, true, 43}, MagicCase{42, true, 44},
                                           MagicCase{43, false, 43}, MagicCase{44, false, 44}));

TEST(SpellHits, a_hit_that_brings_damage_to_44_ends_the_duel_in_that_pass) {
    DuelScript script;
    script.at_pass(1, [] { bryx.damage = 43; });
    script.key_at_pass(4, 'Z');
    script.key_at_pass(8, '5');  // BRYX's spell would hit KALDREN in the same pass
    script.at_pass(fifth_step + 40, [] {
        EXPECT_EQ(machine().display.mode, ScreenMode::Graphics640x350);
        EXPECT_TRUE(text_written(1, 1, "BRYX DEAD!", 15));
    });
    script.key_at_pass(fifth_step + 80, enter_key());
    EXPECT_EQ(script.run(), std::nullopt);  // the game-over screen returned, and so did the duel

    EXPECT_EQ(bryx.damage, 44);
    EXPECT_EQ(kaldren.damage, 0);
    // Nothing after the ending settle_status ran: KALDREN's spell keeps its
    // point and request, and BRYX's spell did not take its fifth step.
    EXPECT_EQ(kaldren.shot.active, 0);
    EXPECT_EQ(kaldren.shot.x, 130);
    EXPECT_EQ(kaldren.shot.y, 145);
    EXPECT_EQ(kaldren.cast_request, 1);
    EXPECT_EQ(bryx.shot.active, 1);
    EXPECT_EQ(bryx.shot.x, 134);
}

// Every pair of corners the bounds allow: the line from either caster reaches
// the opponent's corner exactly, so a spell that hits nothing ends there.
TEST(SpellLine, every_allowed_flight_line_ends_on_its_target_corner) {
    Mage k, b;
    for (k.x = 25; k.x <= 265; k.x += 10)
        for (k.y = 20; k.y <= 150; k.y += 10)
            for (b.x = 20; b.x <= 270; b.x += 10)
                for (b.y = 25; b.y <= 145; b.y += 10) {
                    SpellShot shot;
                    shot.slope = flight_slope(k, b);
                    ASSERT_EQ(shot.slope, flight_slope(b, k));
                    shot.intercept = flight_intercept(k, shot.slope);
                    ASSERT_EQ(flight_row(shot, k.x), k.y);
                    ASSERT_EQ(flight_row(shot, b.x), b.y) << k.x << "," << k.y << " to " << b.x << "," << b.y;
                    shot.intercept = flight_intercept(b, shot.slope);
                    ASSERT_EQ(flight_row(shot, b.x), b.y);
                    ASSERT_EQ(flight_row(shot, k.x), k.y) << b.x << "," << b.y << " to " << k.x << "," << k.y;
                }
}

}  // namespace
}  // namespace vornlisk::testing
