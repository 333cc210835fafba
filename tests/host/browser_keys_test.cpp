/*
 * Feeds browser key-down events to browser_key_press and compares the PC key press that comes out.
 * An event is written as the physical key's code, the key's text and, where needed, flags for
 * Ctrl, Alt and repeat; the result is a character, an extended scan code, a lone modifier or
 * nothing.
 */
#include "host/web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_name.h"

namespace vornlisk {
namespace {

// An expected value of std::nullopt means that the event must give no key press at all.
struct BrowserKeyCase {
    const char* name;
    BrowserKey key;
    std::optional<KeyPress> expected;
};

constexpr KeyPress character(int c) { return KeyPress{static_cast<std::uint8_t>(c), 0, false}; }
constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }
constexpr KeyPress modifier{0, 0, true};

// Comparing texts makes a failure readable: the letter z shows as "122/0", an extended key as "0/"
// and its scan code, and no press as "none".
std::string text_of(const std::optional<KeyPress>& press) {
    if (!press) return "none";
    return std::to_string(press->character) + "/" + std::to_string(press->scan_code) +
           (press->modifier_only ? "/modifier" : "");
}

class BrowserKeyCases : public ::testing::TestWithParam<BrowserKeyCase> {};

TEST_P(BrowserKeyCases, key_down_gives_the_pc_key_the_window_gives) {
    const BrowserKeyCase& c = GetParam();
    EXPECT_EQ(text_of(browser_key_press(c.key)), text_of(c.expected));
}

// The key's text decides the character, so KeyY with "z" gives z, and Numpad8 is a digit or an
// arrow by its text. With Ctrl, a letter gives its place in the alphabet, C being 3; where the
// text is no Latin letter, the code KeyC supplies it. Ctrl and Alt together, as AltGr reports
// them, leave the typed character alone. Text beyond ASCII goes through code page 437: é becomes
// 0x82, while the euro sign gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserKeyCases,
    ::testing::Values(
        BrowserKeyCase{"kaldren_arrow", {"ArrowUp", "ArrowUp"}, extended(scan::up)},
        BrowserKeyCase{"kaldren_cast", {"KeyZ", "z"}, character('z')},
        BrowserKeyCase{"a_letter_by_the_layout", {"KeyY", "z"}, character('z')},
        BrowserKeyCase{"shifted_letter", {"KeyA", "A"}, character('A')},
        BrowserKeyCase{"bryx_digit", {"Digit6", "6"}, character('6')},
        BrowserKeyCase{"keypad_digit_with_num_lock", {"Numpad8", "8"}, character('8')},
        BrowserKeyCase{"keypad_arrow_without_num_lock", {"Numpad8", "ArrowUp"}, extended(scan::up)},
        BrowserKeyCase{"keypad_home_without_num_lock", {"Numpad7", "Home"}, extended(scan::home)},
        BrowserKeyCase{"keypad_enter", {"NumpadEnter", "Enter"}, character(13)},
        BrowserKeyCase{"escape", {"Escape", "Escape"}, character(27)},
        BrowserKeyCase{"space_types_a_blank", {"Space", " "}, character(' ')},
        BrowserKeyCase{"backspace", {"Backspace", "Backspace"}, character(8)},
        BrowserKeyCase{"function_key", {"F10", "F10"}, extended(scan::f1 + 9)},
        BrowserKeyCase{"f11_is_the_browser_s", {"F11", "F11"}, std::nullopt},
        BrowserKeyCase{"modifier_alone", {"ShiftLeft", "Shift"}, modifier},
        BrowserKeyCase{
            "held_modifier_does_not_repeat", {"ControlLeft", "Control", true, false, true}, std::nullopt},
        BrowserKeyCase{"ctrl_c_is_3", {"KeyC", "c", true}, character(3)},
        BrowserKeyCase{
            "ctrl_letter_of_a_layout_without_latin_letters", {"KeyC", "\xD1\x81", true}, character(3)},
        BrowserKeyCase{"ctrl_break", {"Pause", "Cancel", true}, extended(scan::ctrl_break)},
        BrowserKeyCase{"alt_gr_types_its_character", {"KeyQ", "@", true, true}, character('@')},
        BrowserKeyCase{"letter_of_code_page_437", {"Semicolon", "\xC3\xA9"}, character(0x82)},
        BrowserKeyCase{"character_the_code_page_lacks", {"KeyE", "\xE2\x82\xAC"}, std::nullopt},
        BrowserKeyCase{"dead_key", {"BracketLeft", "Dead"}, std::nullopt},
        BrowserKeyCase{"unnamed_key", {"", "Unidentified"}, std::nullopt}),
    vornlisk::testing::case_name);

}  // namespace
}  // namespace vornlisk
