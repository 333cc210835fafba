/*
 * Runs the two information pages on a simulated machine and compares their text with tables of
 * expected lines. The fixture sets up mode, mouse and pointer as the menu would have them. The
 * test then queues page checks and keys on one timeline, and the pages run through it in a single
 * call. Each check has to fall between the key that brings its page up and the key that turns it.
 */
#include "flow/information_pages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "support/mouse_block_bytes.h"
#include "support/test_machine.h"
#include "support/text_cells.h"

namespace vornlisk {
namespace {

using testing::char_key;
using testing::run_until_end;
using testing::TestMachine;
using testing::text_written;

// Lies outside the real colours, so it cannot be mistaken for one; expect_page_at_ms replaces it
// with the colour under test.
constexpr int colour_in_force = -1;  // the colour the menu left

struct PageLine {
    int row, column;
    std::string_view text;
    int colour;
};

// A selection of lines: rows that are not listed, such as 6 to 8, are not checked. The blank entry
// for row 15 does check that its cells are empty.
constexpr PageLine note_page[] = {
    {1, 1, "         NOTE:", colour_in_force},
    {2, 1, "  THIS IS A DEMO OF A GAME THAT IS STILL IN THE EARLY STAGES OF COMPLETION.", colour_in_force},
    {3, 1, "IT IS A DEMO FOR TWO PLAYERS ONLY! THE FULL VERSION WILL INCLUDE:", colour_in_force},
    {4, 1, "  SOUND BLASTER SOUND EFFECTS", 3},
    {5, 1, "  MOUSE CONTROL THROUGHOUT THE ENTIRE GAME", 4},
    {9, 1, "  MORE SPELLS", 8},
    {13, 1, "  THINGS TO BLOW UP ON THE SCREEN", 12},
    {14, 1, "  AND MORE!", 13},
    {15, 1, "                                        ", 0},
    {16, 1, "PRESS A KEY FOR NEXT PAGE...", 14},
};

constexpr PageLine instructions_page[] = {
    {1, 1, "              INSTRUCTIONS:", 14},
    {2, 1, "  THE OBJECT OF THE GAME IS TO DEPLETE YOUR OPPONENTS LIFE FORCE.", 14},
    {3, 1, "YOU DO THIS BY CASTING SPELLS AT HIM. YOU CAN DODGE SPELLS.", 14},
    {4, 1, "CONTROLS:", 6},
    {6, 1, "KALDREN (AT TOP):", 2},
    {12, 1, "CAST SPELL:  Z KEY", 2},
    {14, 1, "BRYX (AT BOTTOM):", 15},
    {19, 1, "SELECT SPELL: 0 KEY", 15},
    {22, 1, "PRESS ANY KEY TO EXIT INSTRUCTIONS...", 7},
};

// The pages as the menu shows them: the 640x350 mode, the pointer hidden.
class InformationPagesTest : public ::testing::TestWithParam<int> {
protected:
    InformationPagesTest() {
        tm.host.idle_limit_ns = 50'000'000;
        set_screen_mode(ScreenMode::Graphics640x350);
        load_mouse_block(testing::game_mouse_block);
        // The block is loaded before the install, the same order as in the game-over tests.
        mouse_install();
        // The pointer starts out shown, so finding it hidden at the end proves that the pages hid
        // it.
        mouse_show_pointer();
    }

    void expect_page_at_ms(std::int64_t at, const std::vector<PageLine>& lines, int menu_colour) {
        // The lines are captured by copy because the check runs later, when the caller's temporary
        // vector is gone.
        tm.host.at_ms(at, [lines, menu_colour](Machine&) {
            for (const PageLine& line : lines) {
                const int colour = line.colour == colour_in_force ? menu_colour : line.colour;
                EXPECT_TRUE(text_written(line.row, line.column, line.text, colour));
            }
        });
    }

    TestMachine tm;
};

// The timeline is: x waiting from the start, first page checked at 10 ms, y at 20, second page
// checked at 30, Escape at 40.
TEST_P(InformationPagesTest, both_pages_show_in_their_rows_and_colours_each_waiting_for_a_new_key) {
    const int menu_colour = GetParam();
    set_text_colour(menu_colour);
    // A key typed before the pages does not turn the first one.
    tm.machine.key_press(char_key('x'));
    expect_page_at_ms(10, {std::begin(note_page), std::end(note_page)}, menu_colour);
    tm.host.key_at_ms(20, char_key('y'));
    expect_page_at_ms(30, {std::begin(instructions_page), std::end(instructions_page)}, menu_colour);
    // Escape has no special meaning here; it turns the page like another key and the call returns
    // normally.
    tm.host.key_at_ms(40, char_key(27));
    EXPECT_EQ(run_until_end(show_information_pages), std::nullopt);
    // The call ends at the very key that leaves the second page, with no further wait.
    EXPECT_EQ(tm.machine.clock.now_ns() / 1'000'000, 40);
    // The colour of the last line of the instructions stays in force; the menu's colour is not
    // restored.
    EXPECT_EQ(tm.machine.display.text_colour, 7);
    EXPECT_EQ(tm.machine.display.mode, ScreenMode::Graphics640x350);
    EXPECT_FALSE(tm.machine.mouse.pointer_shown());
    // The keys that turned the pages wait for the menu.
    EXPECT_EQ(poll_key(), "x");
    // The keys come out in the order typed, x first, so the pages waited for new keys without
    // removing one from the queue.
    EXPECT_EQ(poll_key(), "y");
    EXPECT_EQ(poll_key(), "\x1b");
}

INSTANTIATE_TEST_SUITE_P(MenuColours, InformationPagesTest, ::testing::Values(15, 10));

}  // namespace
}  // namespace vornlisk
