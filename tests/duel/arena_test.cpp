/*
 * Checks the drawing of the arena, the status bars and the selection markers by reading pixels and
 * text cells back from a machine in memory. The fixture puts the display into 320x200 before each
 * test, and most tests call draw_arena first because the bars and markers are drawn over its
 * strip. Drawing calls take KALDREN's value before BRYX's, and so does expect_markers.
 */
#include "duel/arena.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string_view>

#include "duel/status_strip.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "support/test_machine.h"
#include "support/text_cells.h"

namespace vornlisk::testing {
namespace {

class ArenaTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so test_machine already exists when the mode is
    // set.
    ArenaTest() { set_screen_mode(ScreenMode::Graphics320x200); }
    const DisplayState& display() const { return test_machine.machine.display; }
    int pixel(int x, int y) const { return read_pixel(x, y); }

    ::testing::AssertionResult bar_shows(const StripBar& bar, int value) const {
        // The qualifier is needed: inside the class, the plain name finds this two-argument member
        // and hides the helper of the same name in the namespace.
        return testing::bar_shows(read_pixel, bar, value);
    }

    TestMachine test_machine;
};

TEST_F(ArenaTest, draw_arena_fills_and_frames_the_arena_below_the_strip) {
    // Colour 77 is used by none of the expectations, so a pixel that draw_arena leaves alone is
    // told apart from one it paints, black ones included.
    fill_box(0, 0, 319, 199, 77);
    draw_arena();
    EXPECT_EQ(arena_colour, 8);
    for (int x = 0; x <= 319; ++x) {
        EXPECT_EQ(pixel(x, 17), 9);
        EXPECT_EQ(pixel(x, 199), 9);
    }
    for (int y = 17; y <= 199; ++y) {
        EXPECT_EQ(pixel(0, y), 9);
        EXPECT_EQ(pixel(319, y), 9);
    }
    for (int y = 18; y <= 198; ++y)
        for (int x = 1; x <= 318; ++x) ASSERT_EQ(pixel(x, y), 8) << x << ", " << y;
    // The colour of the right-hand HP and MP labels stays in force after the drawing.
    EXPECT_EQ(display().text_colour, 7);
}

TEST_F(ArenaTest, draw_arena_draws_the_strip_items_and_nothing_else) {
    fill_box(0, 0, 319, 199, 77);
    draw_arena();
    for (int y = 0; y <= 16; ++y) EXPECT_EQ(pixel(162, y), 5);
    for (const StripBar& bar : {bryx_hit_bar, bryx_magic_bar, kaldren_hit_bar, kaldren_magic_bar}) {
        EXPECT_TRUE(bar_shows(bar, 0));
        // The outline lies one pixel outside the bar's own rectangle, so the loops run from left -
        // 1 to right + 1 and from top - 1 to bottom + 1.
        for (int x = bar.left - 1; x <= bar.right + 1; ++x) {
            EXPECT_EQ(pixel(x, bar.top - 1), 5);
            EXPECT_EQ(pixel(x, bar.bottom + 1), 5);
        }
        for (int y = bar.top - 1; y <= bar.bottom + 1; ++y) {
            EXPECT_EQ(pixel(bar.left - 1, y), 5);
            EXPECT_EQ(pixel(bar.right + 1, y), 5);
        }
    }
    EXPECT_TRUE(text_written(1, 3, "PRICKER", 2));
    EXPECT_TRUE(text_written(1, 12, "LIGHTNING", 2));
    EXPECT_TRUE(text_written(2, 3, "FIREBALL", 2));
    EXPECT_TRUE(text_written(2, 13, "DUST", 2));
    EXPECT_TRUE(text_written(1, 22, "HP", 3));
    EXPECT_TRUE(text_written(2, 22, "MP", 3));
    EXPECT_TRUE(text_written(1, 31, "HP", 7));
    EXPECT_TRUE(text_written(2, 31, "MP", 7));
    expect_markers(0, 0);

    // Everything else in the strip stays black.
    struct Item {
        int left, top, right, bottom;
    };
    // Corners are inclusive. A text cell is 8 by 8 pixels and columns and rows count from 1, so
    // PRICKER, seven letters from column 3 of row 1, covers x from 8 x 2 = 16 to 16 + 56 - 1 = 71
    // and y from 0 to 7. A label that moves or changes length needs its box changed here too.
    const std::array<Item, 13> items{{
        {162, 0, 162, 16},  // separator
        {184, 0, 230, 6},
        {184, 8, 230, 14},
        {260, 0, 306, 6},
        {260, 8, 306, 14},  // bars
        {16, 0, 71, 7},
        {88, 0, 159, 7},
        {168, 0, 183, 7},
        {240, 0, 255, 7},  // row 1 labels
        {16, 8, 79, 15},
        {96, 8, 127, 15},
        {168, 8, 183, 15},
        {240, 8, 255, 15},  // row 2 labels
    }};
    for (int y = 0; y <= 16; ++y)
        for (int x = 0; x <= 319; ++x) {
            // Boxes cover whole cells, so the background inside a label is not checked here; the
            // text_written calls above deal with the labels.
            bool drawn = false;
            for (const Item& item : items)
                drawn = drawn || (x >= item.left && x <= item.right && y >= item.top && y <= item.bottom);
            if (!drawn) {
                ASSERT_EQ(pixel(x, y), 0) << x << ", " << y;
            }
        }
}

struct BarValues {
    int bryx_damage, kaldren_damage, bryx_magic, kaldren_magic;
};

// GoogleTest finds this by argument lookup and uses it to describe a failing case. It pairs the
// values by duellist, unlike the field order: {10, 44, 1, 0} prints as BRYX 10/1, KALDREN 44/0.
void PrintTo(const BarValues& v, std::ostream* os) {
    *os << "BRYX " << v.bryx_damage << "/" << v.bryx_magic << ", KALDREN " << v.kaldren_damage << "/"
        << v.kaldren_magic;
}

class StatusBarTest : public ArenaTest, public ::testing::WithParamInterface<BarValues> {};

TEST_P(StatusBarTest, bars_shrink_from_the_right_by_one_column_a_point) {
    draw_arena();
    const BarValues v = GetParam();
    Mage k, b;
    b.damage = static_cast<std::int16_t>(v.bryx_damage);
    k.damage = static_cast<std::int16_t>(v.kaldren_damage);
    b.magic_spent = static_cast<std::int16_t>(v.bryx_magic);
    k.magic_spent = static_cast<std::int16_t>(v.kaldren_magic);
    // A colour that no strip item is expected to use, so the last check fails if drawing the bars
    // leaves another text colour behind.
    set_text_colour(42);
    draw_status_bars(k, b);
    EXPECT_TRUE(bar_shows(bryx_hit_bar, v.bryx_damage));
    EXPECT_TRUE(bar_shows(kaldren_hit_bar, v.kaldren_damage));
    EXPECT_TRUE(bar_shows(bryx_magic_bar, v.bryx_magic));
    EXPECT_TRUE(bar_shows(kaldren_magic_bar, v.kaldren_magic));
    EXPECT_EQ(display().text_colour, 42);
}

// Over the five rows each bar is tried at 0, 10 and 44. After the first row the four values in a
// row all differ, so two bars that were swapped would be noticed.
INSTANTIATE_TEST_SUITE_P(Values, StatusBarTest,
                         ::testing::Values(BarValues{0, 0, 0, 0}, BarValues{10, 44, 1, 0},
                                           BarValues{44, 10, 0, 1}, BarValues{7, 0, 44, 10},
                                           BarValues{0, 3, 10, 44}));

TEST_F(ArenaTest, status_bars_give_back_columns_when_a_value_goes_down) {
    draw_arena();
    Mage k, b;
    k.magic_spent = 30;
    b.magic_spent = 44;
    draw_status_bars(k, b);
    // A lower value must repaint columns that the first call had emptied: 2 for KALDREN (30 to 28)
    // and 42 for BRYX (44 to 2).
    k.magic_spent = 28;
    b.magic_spent = 2;
    draw_status_bars(k, b);
    EXPECT_TRUE(bar_shows(kaldren_magic_bar, 28));
    EXPECT_TRUE(bar_shows(bryx_magic_bar, 2));
}

TEST_F(ArenaTest, selection_markers_show_both_kinds_and_blank_the_kinds_before) {
    draw_arena();
    // Every cell starts with a marker, so that the blanking shows.
    for (int kind = 1; kind <= 4; ++kind) draw_selection_markers(static_cast<std::int16_t>(kind), 0);
    for (int kind = 1; kind <= 4; ++kind) draw_selection_markers(0, static_cast<std::int16_t>(kind));
    // Puts markers in the two cells found blank below: KALDREN's for kind 1 at row 1, column 2,
    // and BRYX's for kind 4 at row 2, column 11. The next call moves KALDREN on to 2 and wraps
    // BRYX from 4 to 1, which must blank both.
    draw_selection_markers(1, 4);
    draw_selection_markers(2, 1);
    EXPECT_TRUE(text_written(1, 1, "*", 3));
    EXPECT_TRUE(text_written(1, 11, "*", 4));
    EXPECT_TRUE(text_written(2, 11, " ", 0));
    EXPECT_TRUE(text_written(1, 2, " ", 0));
    EXPECT_EQ(display().text_colour, 0);
}

TEST_F(ArenaTest, advances_from_four_to_one_leave_one_marker_per_duellist) {
    draw_arena();
    // KALDREN wraps from 4 to 1 in the second call and BRYX in the third, where KALDREN's kind
    // stays at 1 and his marker must survive.
    draw_selection_markers(4, 3);
    draw_selection_markers(1, 4);
    expect_markers(1, 4);
    draw_selection_markers(1, 1);
    expect_markers(1, 1);
}

TEST_F(ArenaTest, a_kind_outside_one_to_four_draws_nothing_for_that_duellist) {
    draw_arena();
    draw_selection_markers(3, 2);
    // 5 and 0 lie just outside the range on either side; the markers for 3 and 2 must stay as they
    // were.
    draw_selection_markers(5, 0);
    expect_markers(3, 2);
}

}  // namespace
}  // namespace vornlisk::testing
