#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/program_ending.h"
#include "support/test_machine.h"
#include "text_screen.h"

namespace vornlisk::testing {
namespace {

const KeyPress enter = char_key(13), backspace = char_key(8), escape = char_key(27), tab = char_key(9);
const KeyPress left = extended_key(scan::left), right = extended_key(scan::right),
               home = extended_key(scan::home), end = extended_key(scan::end),
               insert = extended_key(scan::insert), del = extended_key(scan::del);

std::vector<KeyPress> keys(std::string_view text) {
    std::vector<KeyPress> typed;
    for (char c : text) typed.push_back(char_key(c));
    return typed;
}
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<KeyPress> operator+(std::vector<KeyPress> a, KeyPress b) {
    a.push_back(b);
    return a;
}

// Types the keys one every 50 ms from 150 ms on, as a player would.
void type(TestMachine& t, const std::vector<KeyPress>& typed) {
    std::int64_t ms = 100;
    for (const KeyPress& key : typed) t.host.key_at_ms(ms += 50, key);
}

TEST(ReadLine, takes_the_typed_line_as_one_item) {
    const struct {
        const char* typed;
        const char* item;
    } cases[] = {
        {"  no  ", "no"},
        {"\"a,b\"", "a,b"},
        {"\" spaced \"  ", " spaced "},
        {"\"open", "open"},
        {"yes", "yes"},
        {"", ""},
        {"   ", ""},
        {"no thanks", "no thanks"},
        {"\"\"", ""},
        {"a\"b", "a\"b"},
    };
    for (const auto& c : cases) {
        TestMachine t;
        type(t, keys(c.typed) + enter);
        EXPECT_EQ(read_line(""), c.item) << c.typed;
    }
}

TEST(ReadLine, refuses_text_after_the_item_and_asks_again) {
    TestMachine t;
    type(t, keys("no, thanks") + enter + keys("no") + enter);
    EXPECT_EQ(read_line(""), "no");
    EXPECT_EQ(text_row(t.machine, 1), "? no, thanks");
    EXPECT_EQ(text_row(t.machine, 2), "");
    EXPECT_EQ(text_row(t.machine, 3), "Redo from start");
    EXPECT_EQ(text_row(t.machine, 4), "? no");
    EXPECT_EQ(t.machine.display.cursor_row, 5);
    EXPECT_EQ(t.machine.display.cursor_column, 1);
}

TEST(ReadLine, refuses_each_kind_of_extra_text) {
    for (const char* typed : {"a,b", "a,", "\"a\"b", "\"a\" ,", ",x"}) {
        TestMachine t;
        type(t, keys(typed) + enter + keys("ok") + enter);
        EXPECT_EQ(read_line("Again"), "ok") << typed;
        EXPECT_EQ(text_row(t.machine, 3), "Redo from start") << typed;
        EXPECT_EQ(text_row(t.machine, 4), "Again? ok") << typed;
    }
}

TEST(ReadLine, editing_keys_change_the_line_and_what_it_shows) {
    const struct {
        const char* name;
        std::vector<KeyPress> typed;
        const char* line;
    } cases[] = {
        {"insert before", keys("abc") + left + left + keys("X"), "aXbc"},
        {"backspace", keys("abc") + backspace, "ab"},
        {"backspace in the middle", keys("abc") + left + backspace, "ac"},
        {"backspace at the start", keys("ab") + home + backspace, "ab"},
        {"delete under", keys("abc") + home + del, "bc"},
        {"delete at the end", keys("abc") + del, "abc"},
        {"overwrite", keys("abc") + home + insert + keys("XY"), "XYc"},
        {"overwrite past the end", keys("ab") + left + insert + keys("XYZ"), "aXYZ"},
        {"insert again", keys("abc") + home + insert + insert + keys("X"), "Xabc"},
        {"escape erases", keys("abc") + escape + keys("d"), "d"},
        {"home and end", keys("bc") + home + keys("a") + end + keys("d"), "abcd"},
        {"left and right stop at the ends", keys("b") + left + left + keys("a") + right + right + keys("c"),
         "abc"},
        {"tab to a multiple of 8", keys("ab") + tab + keys("c"), "ab      c"},
        {"tab at a multiple of 8", keys("abcdefgh") + tab + keys("i"), "abcdefgh        i"},
        {"control key is refused", keys("a") + char_key(1) + keys("b"), "ab"},
        {"unknown extended key is refused", keys("a") + extended_key(scan::f1) + keys("b"), "ab"},
    };
    for (const auto& c : cases) {
        TestMachine t;
        type(t, c.typed + enter);
        EXPECT_EQ(read_line(""), c.line) << c.name;
        EXPECT_EQ(text_row(t.machine, 1), std::string("? ") + c.line) << c.name;
    }
}

TEST(ReadLine, refused_control_keys_beep) {
    TestMachine t;
    type(t, keys("a") + char_key(2) + enter);
    read_line("");
    EXPECT_FALSE(t.machine.speaker.tones().empty());
}

TEST(ReadLine, line_ends_where_the_row_ends) {
    TestMachine t;
    set_cursor(1, 70);
    type(t, keys("abcdefghijklmnop") + enter);
    EXPECT_EQ(read_line(""), "abcdefgh");
    EXPECT_EQ(text_row(t.machine, 2), "");
}

TEST(ReadLine, waits_in_virtual_time_for_the_keys) {
    TestMachine t;
    t.host.key_at_ms(60'000, char_key('y'));
    t.host.key_at_ms(60'001, enter);
    EXPECT_EQ(read_line(""), "y");
    EXPECT_GE(t.machine.clock.now_ns(), 60'001'000'000);
}

TEST(ReadLine, ctrl_c_or_ctrl_break_ends_the_program_with_break) {
    for (const KeyPress& break_key : {char_key(3), KeyPress{0, scan::ctrl_break, false}}) {
        TestMachine t;
        type(t, keys("ab") + break_key + keys("cd"));
        t.host.key_at_ms(5000, char_key('x'));
        EXPECT_EQ(run_until_end([] { read_line("Name"); }), ExitStatus::Error);
        EXPECT_EQ(text_row(t.machine, 1), "Name? ab*Break*");
        EXPECT_EQ(text_row(t.machine, 2), "Hit any key to return to system");
        EXPECT_EQ(t.machine.clock.now_ns(), 5'000'000'000) << "the keys after the break were emptied";
    }
}

}  // namespace
}  // namespace vornlisk::testing
