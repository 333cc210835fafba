/*
 * Runs the main menu on a simulated machine with mouse events, keys and checks queued at fixed
 * milliseconds. The fixture prepares the title screen, a test fills the timeline, and run_menu
 * then plays it and reports whether the menu returned or the program ended. Checks therefore
 * execute inside the menu's loop, between its passes, and each is placed a little after the event
 * whose effect it looks for. Hover shows in the fill of a box and selection in its frame, so the
 * colour helpers read the two separately.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "data/records.h"
#include "flow/main_menu.h"
#include "flow/mouse_stub.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "support/mouse_block_bytes.h"
#include "support/run_program.h"
#include "support/test_machine.h"
#include "support/text_cells.h"

namespace vornlisk {
namespace {

using testing::char_key;
using testing::extended_key;
using testing::run_until_end;
using testing::TestMachine;
using testing::text_written;

constexpr std::int64_t ms = 1'000'000;

// Items count from 1 and their boxes lie 30 lines apart, so the tops are 76, 106 and 136.
int box_top(int item) { return 76 + 30 * (item - 1); }
// Left of the item texts, inside the fill.
int fill_colour(int item) { return read_pixel(230, box_top(item) + 4); }
// The frame is two pixels thick; this reads its outer corner and the next function the inner one.
int outer_frame_colour(int item) { return read_pixel(220, box_top(item)); }
int inner_frame_colour(int item) { return read_pixel(221, box_top(item) + 1); }

// Points inside each box, clear of the texts.
constexpr int inside_x = 230;
int inside_y(int item) { return box_top(item) + 5; }

// One of the two is set after a run: when the program ends inside run_main_menu, the assignment to
// restart is never reached.
struct MenuOutcome {
    std::optional<CycleRestart> restart;  // the menu returned
    std::optional<ExitStatus> ended;      // the program ended
};

// The title screen as the cycle leaves it for the menu: 640x350, the game's
// mouse block loaded from the data items, the boxes drawn with item 1 lit.
class MenuTest : public ::testing::Test {
protected:
    explicit MenuTest(MachineOptions options = {}) : tm(options) {
        tm.host.idle_limit_ns = 50 * ms;
        set_screen_mode(ScreenMode::Graphics640x350);
        // The data items are shared by all tests and keep their position, and the mouse block is
        // read from the current one, so they must go back to the start first.
        data_items.rewind();
        load_mouse_stub();
        draw_menu_boxes(1, 1);
    }

    // Buttons form a bit word: 1 is left, 2 is right and 3 is both. The event carries the full
    // state, so 0 is a release.
    void mouse_at_ms(std::int64_t at, int x, int y, int buttons) {
        tm.host.at_ms(at, [=](Machine& m) { m.mouse_event(x, y, buttons); });
    }
    void check_at_ms(std::int64_t at, std::function<void()> check) {
        tm.host.at_ms(at, [check = std::move(check)](Machine&) { check(); });
    }
    // The information pages use the same mode but hide the pointer, so it takes the pointer to
    // tell that the menu is still running.
    void still_in_menu_at_ms(std::int64_t at) {
        check_at_ms(at, [this] {
            EXPECT_TRUE(tm.machine.mouse.pointer_shown());
            EXPECT_EQ(tm.machine.display.mode, ScreenMode::Graphics640x350);
        });
    }
    // The pages wait for a new key each: at 30 and 40 ms.
    void turn_the_information_pages() {
        tm.host.key_at_ms(30, char_key('a'));
        tm.host.key_at_ms(40, char_key('b'));
    }
    // Queue all events and checks before this call, which returns when the menu or the program has
    // ended.
    MenuOutcome run_menu() {
        MenuOutcome outcome;
        outcome.ended = run_until_end([&] { outcome.restart = run_main_menu(); });
        return outcome;
    }
    std::int64_t now_ms() const { return tm.machine.clock.now_ns() / ms; }

    TestMachine tm;
};

TEST_F(MenuTest, mouse_stub_takes_the_block_from_the_first_64_items) {
    EXPECT_EQ(tm.machine.mouse.block, testing::game_mouse_block);
    // The block takes up exactly 64 items, which leaves the stream at the item after it.
    EXPECT_EQ(data_items.position(), 64u);
}

struct HitCase {
    int x, y, item;
};

class MenuHitAreaTest : public MenuTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(MenuHitAreaTest, item_under_pointer) {
    const auto [x, y, item] = GetParam();
    // The fixture loads the mouse block but does not install the mouse; in a normal run the menu
    // sees to that.
    mouse_install();
    tm.machine.mouse_event(x, y, 0);
    EXPECT_EQ(menu_item_under_pointer(), item) << "at (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(Edges, MenuHitAreaTest,
                         ::testing::Values(HitCase{220, 90, 1}, HitCase{219, 90, 0}, HitCase{419, 90, 1},
                                           HitCase{420, 90, 0}, HitCase{300, 75, 0}, HitCase{300, 76, 1},
                                           HitCase{300, 105, 1}, HitCase{300, 106, 2}, HitCase{300, 136, 2},
                                           HitCase{300, 137, 3}, HitCase{300, 165, 3}, HitCase{300, 166, 0},
                                           HitCase{220, 165, 3}, HitCase{0, 0, 0}));

// Expected fill and frame colours of the three boxes for one pair of arguments to draw_menu_boxes.
struct BoxLook {
    int hovered, selected;
    int fills[3];
    int frames[3];
};

class MenuBoxesTest : public MenuTest, public ::testing::WithParamInterface<BoxLook> {};

TEST_P(MenuBoxesTest, boxes_show_hover_and_selection) {
    const BoxLook& look = GetParam();
    draw_menu_boxes(look.hovered, look.selected);
    for (int item = 1; item <= 3; ++item) {
        const int y0 = box_top(item), fill = look.fills[item - 1], frame = look.frames[item - 1];
        SCOPED_TRACE(::testing::Message() << "item " << item);
        // Two opposite corners each of the fill, the outer frame and the inner frame fix the size
        // of the box; the last two reads make sure nothing is drawn beside it.
        EXPECT_EQ(read_pixel(222, y0 + 2), fill);
        EXPECT_EQ(read_pixel(418, y0 + 27), fill);
        EXPECT_EQ(read_pixel(220, y0), frame);
        EXPECT_EQ(read_pixel(420, y0 + 29), frame);
        EXPECT_EQ(read_pixel(221, y0 + 1), frame);
        EXPECT_EQ(read_pixel(419, y0 + 28), frame);
        EXPECT_EQ(read_pixel(219, y0), 0);
        EXPECT_EQ(read_pixel(421, y0 + 29), 0);
    }
}

// Fill 2 marks the hovered box and frame 10 the selected one, independently of each other.
// Selection 4 and the value 0 match no box and leave the plain colours.
INSTANTIATE_TEST_SUITE_P(Looks, MenuBoxesTest,
                         ::testing::Values(BoxLook{1, 1, {2, 3, 3}, {10, 15, 15}},
                                           BoxLook{2, 3, {3, 2, 3}, {15, 15, 10}},
                                           BoxLook{3, 4, {3, 3, 2}, {15, 15, 15}},
                                           BoxLook{0, 0, {3, 3, 3}, {15, 15, 15}}));

TEST_F(MenuTest, boxes_keep_the_title_look_until_the_pointer_enters_one) {
    check_at_ms(5, [] {
        EXPECT_EQ(fill_colour(1), 2);
        EXPECT_EQ(outer_frame_colour(1), 10);
        EXPECT_EQ(fill_colour(2), 3);
        EXPECT_EQ(outer_frame_colour(3), 15);
    });
    // Entering the third box also takes away the frame that the title had lit on the first, though
    // nothing was clicked.
    mouse_at_ms(10, inside_x, inside_y(3), 0);
    check_at_ms(12, [] {
        EXPECT_EQ(fill_colour(1), 3);
        EXPECT_EQ(outer_frame_colour(1), 15);
        EXPECT_EQ(fill_colour(3), 2);
    });
    // Leaving the boxes does not clear the hover: the last box entered keeps its fill.
    mouse_at_ms(14, 10, 10, 0);
    check_at_ms(16, [] { EXPECT_EQ(fill_colour(3), 2); });
    tm.host.key_at_ms(18, char_key(27));
    EXPECT_EQ(run_menu().ended, ExitStatus::Normal);
}

TEST_F(MenuTest, pointer_is_shown_over_the_picture_never_in_it) {
    mouse_at_ms(10, inside_x, inside_y(2), 0);
    check_at_ms(12, [this] {
        EXPECT_TRUE(tm.machine.mouse.pointer_shown());
        EXPECT_EQ(tm.machine.mouse.pointer_x(), inside_x);
        EXPECT_EQ(tm.machine.mouse.pointer_y(), inside_y(2));
        // The pixel under the pointer still reads as the hovered fill, so the pointer is not part
        // of the picture memory.
        EXPECT_EQ(read_pixel(inside_x, inside_y(2)), 2);
    });
    tm.host.key_at_ms(14, char_key(27));
    run_menu();
}

// The press at 10 ms changes the frames, the menu is still up at 13 ms, and the release at 14 ms
// opens the pages.
TEST_F(MenuTest, left_click_selects_at_once_and_is_carried_out_on_release) {
    mouse_at_ms(10, inside_x, inside_y(2), 1);
    check_at_ms(12, [] {
        EXPECT_EQ(outer_frame_colour(2), 10);
        EXPECT_EQ(inner_frame_colour(2), 10);
        EXPECT_EQ(outer_frame_colour(1), 15);
    });
    still_in_menu_at_ms(13);
    mouse_at_ms(14, inside_x, inside_y(2), 0);
    turn_the_information_pages();
    const MenuOutcome outcome = run_menu();
    EXPECT_EQ(outcome.restart, CycleRestart::FromIntro);
    EXPECT_GE(now_ms(), 40);
    EXPECT_EQ(tm.machine.display.text_colour, 15);
    EXPECT_FALSE(tm.machine.mouse.pointer_shown());
    // The two keys that turned the pages are still queued for the next reader.
    EXPECT_EQ(tm.machine.keyboard.size(), 2u);
}

// The selection moves from Exit to Instructions while the button is down. A return with FromIntro
// proves that the release acted on the second choice; Exit would have ended the program.
TEST_F(MenuTest, pressing_over_another_box_before_release_moves_the_selection) {
    mouse_at_ms(10, inside_x, inside_y(3), 1);
    mouse_at_ms(12, inside_x, inside_y(2), 1);
    check_at_ms(13, [] {
        EXPECT_EQ(outer_frame_colour(2), 10);
        EXPECT_EQ(outer_frame_colour(3), 15);
    });
    mouse_at_ms(14, inside_x, inside_y(2), 0);
    turn_the_information_pages();
    EXPECT_EQ(run_menu().restart, CycleRestart::FromIntro);
}

// A release outside the boxes does not cancel the selection, so dragging away is no way out of
// Exit.
TEST_F(MenuTest, exit_pressed_dragged_out_and_released_reaches_the_farewell) {
    mouse_at_ms(10, inside_x, inside_y(3), 1);
    mouse_at_ms(12, 10, 10, 1);
    mouse_at_ms(14, 10, 10, 0);
    // The farewell has replaced the menu and waits for a key.
    check_at_ms(20, [] { EXPECT_FALSE(text_written(11, 35, "Exit", 15)); });
    tm.host.key_at_ms(30, char_key(' '));
    tm.host.idle_limit_ns = 1000 * ms;
    EXPECT_EQ(run_menu().ended, ExitStatus::Normal);
    // The program ends at the very key that leaves the farewell, with the mouse handler removed
    // and the text mode back.
    EXPECT_EQ(now_ms(), 30);
    EXPECT_FALSE(tm.machine.mouse.handler_registered());
    EXPECT_EQ(tm.machine.display.mode, ScreenMode::Text80x25);
}

// One-pixel GIF87a picture, enough for each of the six sprite files.
constexpr std::uint8_t one_pixel_gif[] = {'G', 'I', 'F', '8', '7', 'a', 1,  0,    1,    0, 0x80, 0,
                                          0,   0,   0,   0,   63,  63,  63, 0x2C, 0,    0, 0,    0,
                                          1,   0,   1,   0,   0,   2,   2,  0x44, 0x01, 0, 0x3B};

// Fills the folder with the six sprite files and makes it drive A. The folder must outlive the
// machine that reads from it.
MachineOptions options_with_sprite_files(const testing::TempFolder& drive) {
    for (const char* name : {"Spell1", "Spell2", "Spell3", "Spell4", "Kaldren2", "Bryx2"}) {
        // Binary mode keeps the picture bytes unchanged on platforms that translate line ends.
        std::ofstream file(drive / (std::string(name) + ".gif"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(one_pixel_gif), sizeof one_pixel_gif);
    }
    MachineOptions options;
    options.drive_a = drive.path();
    return options;
}

// The folder comes first, so that it exists when the machine is built.
struct SpriteDrive {
    testing::TempFolder folder;
};

// Bases are built in the order listed here, so SpriteDrive has to stay in front of MenuTest, whose
// constructor argument already uses the folder.
class MenuNewGameTest : private SpriteDrive, public MenuTest {
protected:
    MenuNewGameTest() : MenuTest(options_with_sprite_files(folder)) {}
};

TEST_F(MenuNewGameTest, new_game_loads_the_six_sprites_in_320x200_and_starts_the_duel) {
    mouse_at_ms(10, inside_x, inside_y(1), 1);
    mouse_at_ms(12, inside_x, inside_y(1), 0);
    // The duel's loop is running by now.
    check_at_ms(30, [this] {
        EXPECT_EQ(tm.machine.display.mode, ScreenMode::Graphics320x200);
        EXPECT_FALSE(tm.machine.mouse.pointer_shown());
        // Unlike the farewell, a new game leaves the mouse handler registered and just hides the
        // pointer.
        EXPECT_TRUE(tm.machine.mouse.handler_registered());
        // The index counts from 0, so 5 is the sixth sprite; the stream has likewise moved six
        // names past the start of the list.
        EXPECT_EQ(sprite_index, 5);
        EXPECT_EQ(data_items.position(), DataItemStream::sprite_list_position + 6);
    });
    EXPECT_EQ(run_menu().ended, ExitStatus::Normal);
}

class MenuOtherButtonsTest : public MenuTest, public ::testing::WithParamInterface<int> {};

// The word must be exactly 1 to select. The right button alone gives 2 and both together give 3,
// and neither lights the frame or has an effect on release.
TEST_P(MenuOtherButtonsTest, other_button_words_select_nothing) {
    const int buttons = GetParam();
    mouse_at_ms(10, inside_x, inside_y(2), buttons);
    check_at_ms(12, [] { EXPECT_EQ(outer_frame_colour(2), 15); });
    mouse_at_ms(14, inside_x, inside_y(2), 0);
    still_in_menu_at_ms(20);
    tm.host.key_at_ms(22, char_key(27));
    EXPECT_EQ(run_menu().ended, ExitStatus::Normal);
    // The time shows that the Escape at 22 ms ended the run, not the earlier release.
    EXPECT_EQ(now_ms(), 22);
}

INSTANTIATE_TEST_SUITE_P(RightAloneAndLeftWithRight, MenuOtherButtonsTest, ::testing::Values(2, 3));

// The left button selects item 2, then the right one joins it and stays down over item 3. The
// hover follows the pointer, but the selection remains and waits until the word is 0 at 18 ms,
// when item 2 is carried out.
TEST_F(MenuTest, a_button_still_down_holds_back_the_selection) {
    mouse_at_ms(10, inside_x, inside_y(2), 1);
    mouse_at_ms(12, inside_x, inside_y(2), 3);
    mouse_at_ms(14, inside_x, inside_y(3), 2);
    check_at_ms(16, [] {
        EXPECT_EQ(outer_frame_colour(2), 10);
        EXPECT_EQ(outer_frame_colour(3), 15);
        EXPECT_EQ(fill_colour(3), 2);
    });
    still_in_menu_at_ms(17);
    mouse_at_ms(18, inside_x, inside_y(3), 0);
    turn_the_information_pages();
    EXPECT_EQ(run_menu().restart, CycleRestart::FromIntro);
}

TEST_F(MenuTest, escape_typed_earlier_ends_the_program_at_the_first_keyboard_check) {
    tm.machine.key_press(char_key(27));
    EXPECT_EQ(run_menu().ended, ExitStatus::Normal);
    // A single pacing point means that the menu got no further than its first pass.
    EXPECT_EQ(tm.host.pacing_points, 1u);
    EXPECT_EQ(tm.machine.display.mode, ScreenMode::Text80x25);
    EXPECT_FALSE(tm.machine.mouse.handler_registered());
    EXPECT_FALSE(tm.machine.mouse.pointer_shown());
}

// An extended key carries the same code 27 as its second character. The run has to last until the
// real Escape at 20 ms.
TEST_F(MenuTest, two_character_key_is_never_taken_for_escape) {
    tm.machine.key_press(extended_key(27));
    tm.host.key_at_ms(20, char_key(27));
    EXPECT_EQ(run_menu().ended, ExitStatus::Normal);
    EXPECT_EQ(now_ms(), 20);
}

class MenuTextColourTest : public MenuTest, public ::testing::WithParamInterface<int> {};

TEST_P(MenuTextColourTest, texts_are_written_on_every_pass_in_the_colour_in_force) {
    const int colour = GetParam();
    set_text_colour(colour);
    // Wiping the whole picture while the menu runs removes the texts; finding them again 1 ms
    // later proves that they are rewritten and not just drawn once on entry.
    check_at_ms(5, [] { fill_box(0, 0, 639, 349, 0); });
    check_at_ms(6, [colour] {
        EXPECT_TRUE(text_written(7, 35, "New Game", colour));
        EXPECT_TRUE(text_written(9, 35, "Instructions", colour));
        EXPECT_TRUE(text_written(11, 35, "Exit", colour));
    });
    tm.host.key_at_ms(7, char_key(27));
    run_menu();
}

INSTANTIATE_TEST_SUITE_P(FirstPassAndAfterAGame, MenuTextColourTest, ::testing::Values(15, 10));

class MenuWithoutMouseTest : public MenuTest {
protected:
    MenuWithoutMouseTest() : MenuTest(without_mouse()) {}
    // Static because it is called before the base class is built, when there is no object yet to
    // call a member on.
    static MachineOptions without_mouse() {
        MachineOptions options;
        options.mouse_present = false;
        return options;
    }
};

// A full click in the second box changes nothing and the pointer stays hidden, but the keyboard is
// still read, so Escape ends the run at 22 ms.
TEST_F(MenuWithoutMouseTest, nothing_is_ever_selected_and_escape_still_leaves) {
    mouse_at_ms(10, inside_x, inside_y(2), 1);
    mouse_at_ms(12, inside_x, inside_y(2), 0);
    check_at_ms(20, [this] {
        EXPECT_EQ(outer_frame_colour(2), 15);
        EXPECT_FALSE(tm.machine.mouse.pointer_shown());
    });
    tm.host.key_at_ms(22, char_key(27));
    EXPECT_EQ(run_menu().ended, ExitStatus::Normal);
    EXPECT_EQ(now_ms(), 22);
}

}  // namespace
}  // namespace vornlisk
