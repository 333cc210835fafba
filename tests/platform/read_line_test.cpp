/*
 * Plays scripted key presses into read_line and checks the string it returns, the echo on the
 * screen, the cursor, the beeps and the clock. A test builds a list of keys, schedules them on the
 * test host and only then calls read_line, which takes them as virtual time passes. The keys must
 * therefore be scheduled before the call and contain the Enter, or the break key, that ends it.
 * Display checks read the picture back through the helpers of ScreenTest.
 */
#include <gtest/gtest.h>

#include <vector>

#include "captured_ending.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen_fixture.h"
#include "support/case_name.h"

namespace vornlisk::testing {
namespace {

const KeyPress enter = char_key(13), backspace = char_key(8), escape = char_key(27), tab = char_key(9);
const KeyPress left = extended_key(scan::left), right = extended_key(scan::right),
               home = extended_key(scan::home), end = extended_key(scan::end),
               insert = extended_key(scan::insert), del = extended_key(scan::del);

using Keys = std::vector<KeyPress>;

Keys keys(std::string_view text) {
    Keys typed;
    for (char c : text) typed.push_back(char_key(c));
    return typed;
}
// The left operand is taken by value and grows, so a chain such as keys("abc") + left + enter
// reads in typing order. A chain has to begin with a Keys value, because no operator here joins
// two single key presses.
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Keys operator+(Keys a, KeyPress b) {
    a.push_back(b);
    return a;
}

// A screen in memory on which keys are typed one every 50 ms from 150 ms on,
// as a player would.
class ReadLine : public ScreenTest {
protected:
    // The time starts again at 100 ms on every call, so a test passes its whole script at once; a
    // second call would schedule keys at the same times as the first.
    void type(const Keys& typed) {
        std::int64_t ms = 100;
        for (const KeyPress& key : typed) test.host.key_at_ms(ms += 50, key);
    }
};

struct ItemCase {
    const char* typed;
    const char* item;
};
class ReadLineItem : public ReadLine, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ReadLineItem, takes_the_typed_line_as_one_item) {
    type(keys(GetParam().typed) + enter);
    EXPECT_EQ(read_line(""), GetParam().item);
    // Enter moves the cursor to the next row even when the line is empty.
    EXPECT_EQ(display.cursor_row, 2);
}

// Blanks around a bare item are dropped, while quotes keep blanks and commas inside them. A quote
// left open runs to the end of the line, and a quote that does not come first, as in a"b, is an
// ordinary character.
INSTANTIATE_TEST_SUITE_P(Items, ReadLineItem,
                         ::testing::Values(ItemCase{"  no  ", "no"}, ItemCase{"\"a,b\"", "a,b"},
                                           ItemCase{"\" spaced \"  ", " spaced "}, ItemCase{"\"open", "open"},
                                           ItemCase{"yes", "yes"}, ItemCase{"", ""}, ItemCase{"   ", ""},
                                           ItemCase{"no thanks", "no thanks"}, ItemCase{"\"\"", ""},
                                           ItemCase{"a\"b", "a\"b"}));

class ReadLineRefused : public ReadLine, public ::testing::WithParamInterface<const char*> {};

// Enter leaves the cursor on row 2, which stays blank; the message takes row 3 and the repeated
// prompt row 4. The keys for both answers are scheduled beforehand, so the second answer waits
// until the first has been refused.
TEST_P(ReadLineRefused, asks_again_after_redo_from_start) {
    type(keys(GetParam()) + enter + keys("ok") + enter);
    EXPECT_EQ(read_line("Again"), "ok");
    EXPECT_EQ(row_text(1), std::string("Again? ") + GetParam());
    EXPECT_EQ(row_text(2), "");
    EXPECT_EQ(row_text(3), "Redo from start");
    EXPECT_EQ(row_text(4), "Again? ok");
    EXPECT_EQ(display.cursor_row, 5);
    EXPECT_EQ(display.cursor_column, 1);
}

// Each line has something after its first item: a comma, even with nothing or only an empty item
// beside it, or text after a closing quote.
INSTANTIATE_TEST_SUITE_P(ExtraText, ReadLineRefused,
                         ::testing::Values("no, thanks", "a,b", "a,", "\"a\"b", "\"a\" ,", ",x"));

TEST_F(ReadLine, empty_prompt_shows_only_the_question_mark) {
    type(keys("no, thanks") + enter + keys("no") + enter);
    EXPECT_EQ(read_line(""), "no");
    EXPECT_EQ(row_text(1), "? no, thanks");
    EXPECT_EQ(row_text(3), "Redo from start");
    EXPECT_EQ(row_text(4), "? no");
}

struct EditCase {
    const char* name;
    Keys typed;
    const char* line;
};
class ReadLineEditing : public ReadLine, public ::testing::WithParamInterface<EditCase> {};

// The returned line and the row on the screen are compared with the same text, so an edit that
// changes one but not the other fails.
TEST_P(ReadLineEditing, changes_the_line_and_what_it_shows) {
    type(GetParam().typed + enter);
    EXPECT_EQ(read_line(""), GetParam().line);
    EXPECT_EQ(row_text(1), std::string("? ") + GetParam().line);
}

// Insert toggles between inserting and overwriting, and a line starts in insert mode. In
// overwrite_past_the_end, Left puts the cursor on b, X replaces it, and Y and Z are then appended,
// which gives aXYZ. Tab fills with blanks to the next multiple of 8 counted from the start of the
// line, not of the screen row: after ab it adds 6 blanks, and after 8 characters it adds 8 more.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineEditing,
    ::testing::Values(
        EditCase{"insert_before", keys("abc") + left + left + keys("X"), "aXbc"},
        EditCase{"backspace", keys("abc") + backspace, "ab"},
        EditCase{"backspace_in_the_middle", keys("abc") + left + backspace, "ac"},
        EditCase{"backspace_at_the_start", keys("ab") + home + backspace, "ab"},
        EditCase{"delete_under", keys("abc") + home + del, "bc"},
        EditCase{"delete_at_the_end", keys("abc") + del, "abc"},
        EditCase{"overwrite", keys("abc") + home + insert + keys("XY"), "XYc"},
        EditCase{"overwrite_past_the_end", keys("ab") + left + insert + keys("XYZ"), "aXYZ"},
        EditCase{"insert_again", keys("abc") + home + insert + insert + keys("X"), "Xabc"},
        EditCase{"escape_erases", keys("abc") + escape + keys("d"), "d"},
        EditCase{"home_and_end", keys("bc") + home + keys("a") + end + keys("d"), "abcd"},
        EditCase{"left_and_right_stop_at_the_ends",
                 keys("b") + left + left + keys("a") + right + right + keys("c"), "abc"},
        EditCase{"tab_to_a_multiple_of_8", keys("ab") + tab + keys("c"), "ab      c"},
        EditCase{"tab_at_a_multiple_of_8", keys("abcdefgh") + tab + keys("i"), "abcdefgh        i"},
        EditCase{"control_key_is_refused", keys("a") + char_key(1) + keys("b"), "ab"},
        EditCase{"unknown_extended_key_is_refused", keys("a") + extended_key(scan::f1) + keys("b"), "ab"}),
    vornlisk::testing::case_name);

TEST_F(ReadLine, refused_control_keys_beep) {
    type(keys("a") + char_key(2) + enter);
    read_line("");
    EXPECT_FALSE(test.machine.speaker.tones().empty());
}

TEST_F(ReadLine, echoes_in_the_text_colour_of_a_graphics_mode) {
    set_screen_mode(ScreenMode::Graphics640x350);
    set_text_colour(10);
    type(keys("hi") + enter);
    EXPECT_EQ(read_line(""), "hi");
    EXPECT_TRUE(cell_shows(1, 3, 'h', 10));
    // The question mark and its blank take columns 1 and 2, so the answer starts in column 3.
    EXPECT_TRUE(cell_shows(1, 4, 'i', 10));
}

// A long answer goes on over the next rows as text output does.
TEST_F(ReadLine, a_long_line_goes_on_onto_the_next_rows) {
    // This mode has 40 columns. The prompt takes columns 30 and 31, which leaves 9 cells for a to
    // i; the other 7 characters go to row 2, and Enter ends on row 3.
    set_screen_mode(ScreenMode::Graphics320x200);
    set_cursor(1, 30);
    type(keys("abcdefghijklmnop") + enter);
    EXPECT_EQ(read_line(""), "abcdefghijklmnop");
    EXPECT_EQ(row_text(1), "                             ? abcdefghi");
    EXPECT_EQ(row_text(2), "jklmnop");
    EXPECT_EQ(display.cursor_row, 3);
    EXPECT_EQ(display.cursor_column, 1);
}

TEST_F(ReadLine, backspace_left_and_home_cross_back_over_the_row_boundary) {
    const std::string filler(78, '.');  // "? " and 78 characters fill row 1
    // The three backspaces remove b, a and the last dot of row 1, leaving 77 dots. X is appended,
    // two steps left reach the last dot, and Y goes in before it. After Home and Z the line is Z,
    // 76 dots, Y, a dot and X, so row 1 is full again and the last two characters stand on row 2.
    type(keys(filler + "ab") + backspace + backspace + backspace + keys("X") + left + left + keys("Y") +
         home + keys("Z") + enter);
    EXPECT_EQ(read_line(""), "Z" + std::string(76, '.') + "Y.X");
    EXPECT_EQ(row_text(1), "? Z" + std::string(76, '.') + "Y");
    EXPECT_EQ(row_text(2), ".X");
}

// At the bottom of the scrolling rows the screen scrolls up to make room,
// as it does for text output; row 25 stays.
TEST_F(ReadLine, a_line_at_the_bottom_scrolls_the_screen_up) {
    set_cursor(23, 1);
    print_text("above");
    set_cursor(25, 1);
    // The inline form makes no new line; print_text on row 25 would scroll the rows above.
    print_text_inline("status");
    set_cursor(24, 1);
    const std::string line(100, 'y');
    type(keys(line) + enter);
    EXPECT_EQ(read_line(""), line);
    // Once for the line's second row, once for the Enter after it.
    EXPECT_EQ(row_text(21), "above");
    // Row 24 has room for 78 characters after the prompt, and the other 22 need a second row. The
    // two scrolls bring the first part from row 24 to row 22, and "above" from row 23 to row 21.
    EXPECT_EQ(row_text(22), "? " + line.substr(0, 78));
    EXPECT_EQ(row_text(23), line.substr(78));
    EXPECT_EQ(row_text(24), "");
    EXPECT_EQ(row_text(25), "status");
}

TEST_F(ReadLine, the_line_holds_255_characters) {
    const std::string line(255, 'q');
    type(keys(line + "rs") + enter);
    EXPECT_EQ(read_line(""), line);
    EXPECT_FALSE(test.machine.speaker.tones().empty()) << "a key past the limit beeps";
    // With the prompt the line takes 257 cells. Three full rows hold 240 of them, so 17 are left
    // on row 4, and neither r nor s is shown.
    EXPECT_EQ(row_text(4), std::string(255 + 2 - 3 * 80, 'q'));
}

TEST_F(ReadLine, waits_in_virtual_time_for_the_keys) {
    test.host.key_at_ms(60'000, char_key('y'));
    test.host.key_at_ms(60'001, enter);
    EXPECT_EQ(read_line(""), "y");
    // The clock must have reached the time of the Enter key, 60001 ms, here written in
    // nanoseconds.
    EXPECT_GE(test.machine.clock.now_ns(), 60'001'000'000);
}

class ReadLineBreak : public ReadLine, public ::testing::WithParamInterface<KeyPress> {};

TEST_P(ReadLineBreak, ends_the_program_with_break_and_an_error_status) {
    // The break comes at 250 ms, and c and d follow at 300 and 350 ms, before the x at 5000 ms.
    type(keys("ab") + GetParam() + keys("cd"));
    test.host.key_at_ms(5000, char_key('x'));
    const CapturedEnding ending = run_capturing_stderr([] { read_line("Name"); });
    EXPECT_EQ(ending.status, ExitStatus::Error);
    EXPECT_EQ(ending.error_output, "vornlisk: *Break*\n");
    EXPECT_EQ(row_text(1), "Name? ab*Break*");
    EXPECT_EQ(row_text(2), "Hit any key to return to system");
    // An end at exactly 5 s shows that x answered the closing message; had c or d been accepted,
    // the clock would have stopped much earlier.
    EXPECT_EQ(test.machine.clock.now_ns(), 5'000'000'000) << "the keys after the break were emptied";
}

// Ctrl+C arrives as character 3, Ctrl+Break as a key with character 0 that only its scan code
// identifies. Both must end the program in the same way.
INSTANTIATE_TEST_SUITE_P(CtrlCAndCtrlBreak, ReadLineBreak,
                         ::testing::Values(char_key(3), KeyPress{0, scan::ctrl_break, false}));

}  // namespace
}  // namespace vornlisk::testing
