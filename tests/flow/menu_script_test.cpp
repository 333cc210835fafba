/*
 * Drives the whole program with scripts of waits, mouse events, keys and screen shots, then
 * examines the picture files it leaves behind. Each test works in its own temporary folder and
 * requires exit status 0 before it looks at a shot. A shot that does not exist is evidence as
 * well: the program had ended before the script reached that command. The waits are in
 * milliseconds of script time and must be long enough for the program to reach the expected
 * screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/text_cells.h"

namespace vornlisk {
namespace {

using testing::describe;
using testing::IndexedPng;
using testing::read_indexed_png;
using testing::run_script;
using testing::TempFolder;

// Well past the intro, the title and the tune: the menu is waiting.
constexpr std::string_view reach_the_menu = "wait 30000\n";

::testing::AssertionResult shows_text(const IndexedPng& shot, int row, int column, std::string_view text,
                                      int colour) {
    // The 14 matches the height of a text cell in the 640x350 mode, 350 lines over 25 rows.
    return testing::text_in_cells([&](int x, int y) { return shot.at(x, y); }, 14, row, column, text, colour);
}

TEST(MenuScript, instructions_show_both_pages_then_the_cycle_runs_again) {
    TempFolder folder;
    // The button goes down at (300, 120), inside the second box, and is released there. Key a
    // turns the first page and key b the second.
    const auto run =
        run_script(folder, std::string(reach_the_menu) +
                               "mouse 300 120 1\nwait 100\nshot selected.png\n"
                               "mouse 300 120 0\nwait 100\nshot page1.png\n"
                               "key a\nwait 100\nshot page2.png\n"
                               "key b\nwait 1000\nshot intro.png\n" +
                               std::string(reach_the_menu) + "shot menu.png\nkey Escape\nwait 100\n");
    ASSERT_EQ(run.exit_status, 0) << describe(run);

    // The top left corner of the second box's frame, 76 + 30 = 106 lines down; colour 10 marks it
    // as selected.
    EXPECT_EQ(read_indexed_png(folder / "selected.png").at(220, 106), 10);
    const IndexedPng page1 = read_indexed_png(folder / "page1.png");
    // The line starts with nine blanks, so the word itself begins in column 10. Its colour is the
    // one the menu left, 15 on this first pass.
    EXPECT_TRUE(shows_text(page1, 1, 10, "NOTE:", 15));
    EXPECT_TRUE(shows_text(page1, 4, 1, "  SOUND BLASTER SOUND EFFECTS", 3));
    EXPECT_TRUE(shows_text(page1, 16, 1, "PRESS A KEY FOR NEXT PAGE...", 14));
    const IndexedPng page2 = read_indexed_png(folder / "page2.png");
    EXPECT_TRUE(shows_text(page2, 1, 15, "INSTRUCTIONS:", 14));
    EXPECT_TRUE(shows_text(page2, 22, 1, "PRESS ANY KEY TO EXIT INSTRUCTIONS...", 7));
    // One second after the second key the page must be gone, as the cycle has started over.
    EXPECT_FALSE(shows_text(read_indexed_png(folder / "intro.png"), 22, 1, "PRESS ANY", 7));
    // The keys that turned the pages were read by the menu, one per pass.
    const IndexedPng menu = read_indexed_png(folder / "menu.png");
    EXPECT_TRUE(shows_text(menu, 9, 35, "Instructions", 15));
}

TEST(MenuScript, exit_pressed_dragged_out_and_released_shows_the_farewell_until_a_key) {
    TempFolder folder;
    // The press at (300, 150) falls in the third box, and the release at (10, 10) is outside all
    // three. The selection made by the press still counts.
    const auto run = run_script(folder, std::string(reach_the_menu) +
                                            "mouse 300 150 1\nwait 100\nmouse 10 10 1\nwait 100\n"
                                            "mouse 10 10 0\nwait 100\nshot farewell.png\n"
                                            "key Space\nwait 100\nshot after.png\n");
    ASSERT_EQ(run.exit_status, 0) << describe(run);
    const IndexedPng farewell = read_indexed_png(folder / "farewell.png");
    EXPECT_FALSE(shows_text(farewell, 11, 35, "Exit", 15));
    int lit = 0;
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 640; ++x) lit += farewell.at(x, y) == 15;
    EXPECT_GT(lit, 0);
    // The key ended the program, so the script never got to this shot.
    EXPECT_FALSE(std::filesystem::exists(folder / "after.png"));
}

TEST(MenuScript, escape_typed_during_the_intro_ends_the_program_when_the_menu_runs) {
    TempFolder folder;
    // Escape is typed after 1 second and waits in the keyboard queue until the menu reads it. The
    // shot at 6 seconds shows that the intro itself did not react; the one 30 seconds later must
    // not exist.
    const auto run = run_script(folder, "wait 1000\nkey Escape\nwait 5000\nshot intro.png\n" +
                                            std::string(reach_the_menu) + "shot late.png\n");
    ASSERT_EQ(run.exit_status, 0) << describe(run);
    EXPECT_TRUE(std::filesystem::exists(folder / "intro.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "late.png"));
}

}  // namespace
}  // namespace vornlisk
