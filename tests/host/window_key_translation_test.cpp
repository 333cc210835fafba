/*
 * Fixes what key_press_of() gives for a key-down: a character, an extended PC scan code, a bare
 * modifier press, or nullopt. Each KeyCase row becomes one run of a single parameterised test,
 * which builds an SDL_Keysym from the row and compares the answer with the expected KeyPress field
 * by field. The rows matter most where rules meet: Num Lock with the keypad, Ctrl with the right
 * Alt key, and key repeat with keys that only end a wait.
 */
#include <gtest/gtest.h>

#include "host/sdl/key_translation.h"
#include "support/case_name.h"

namespace vornlisk {
namespace {

struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    // Kept apart from the scancode so that a row can describe another keyboard layout, as the row
    // with the scancode of Y and the symbol of z does.
    SDL_Keycode sym;
    Uint16 mod;
    // True stands for the further key-downs that come while a key is held.
    bool repeat;
    // Here nullopt covers both a key whose character comes through text input and a key that gives
    // nothing at all; the test does not tell the two apart.
    std::optional<KeyPress> expected;
};

// A key with a character carries scan code 0: Enter is {13, 0, false}.
constexpr KeyPress character(std::uint8_t c) { return KeyPress{c, 0, false}; }
// Character 0 marks a key known by its scan code alone: Up is {0, 72, false}.
constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }
// Ctrl+Break is extended(0), so it has the same zero character and zero scan code as this one, and
// only the flag separates them.
constexpr KeyPress modifier() { return KeyPress{0, 0, true}; }

class KeyDownCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDownCases, key_down_gives_the_pc_key_or_leaves_it_to_text_input) {
    const KeyCase& c = GetParam();
    // The braces zero the fields that the rows do not set.
    SDL_Keysym key{};
    key.scancode = c.scancode;
    key.sym = c.sym;
    key.mod = c.mod;
    const std::optional<KeyPress> got = key_press_of(key, c.repeat);
    // This must be an ASSERT: it ends the test when just one side has a value, and the checks
    // below read through both optionals.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    // Past the check above, an empty answer means that nullopt was expected too, so nothing is
    // left to compare.
    if (!got) return;
    EXPECT_EQ(got->character, c.expected->character);
    EXPECT_EQ(got->scan_code, c.expected->scan_code);
    EXPECT_EQ(got->modifier_only, c.expected->modifier_only);
}

// Num Lock decides the keypad digits: keypad 8 is extended(72) without it and character '8' with
// it. Ctrl with a letter gives the letter's place in the alphabet, taken from the symbol: the key
// with scancode Y and symbol z gives 26, not 25. Ctrl together with right Alt is how AltGr can
// arrive, so that letter is left to text input. Arrows, Backspace and keypad digits repeat while
// held; modifiers, Caps Lock and keypad 5 without Num Lock do not. Names must be unique and hold
// only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    WindowKeys, KeyDownCases,
    ::testing::Values(
        KeyCase{"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, false, character(27)},
        KeyCase{"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, character(13)},
        KeyCase{"keypad_enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, false, character(13)},
        KeyCase{"backspace_repeats", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, true, character(8)},
        KeyCase{"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, false, character(9)},
        KeyCase{"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, false, extended(72)},
        KeyCase{"down_repeats", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, true, extended(80)},
        KeyCase{"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, false, extended(75)},
        KeyCase{"right_with_num_lock", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NUM, false, extended(77)},
        KeyCase{"home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, false, extended(71)},
        KeyCase{"end", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, false, extended(79)},
        KeyCase{"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, false, extended(82)},
        KeyCase{"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, false, extended(83)},
        KeyCase{"page_up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, false, extended(73)},
        KeyCase{"page_down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, false, extended(81)},
        KeyCase{"f1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, false, extended(59)},
        KeyCase{"f10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, false, extended(68)},
        KeyCase{"f11_has_no_pc_key", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, false, std::nullopt},
        KeyCase{"keypad_8_without_num_lock_is_up", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, false,
                extended(72)},
        KeyCase{"keypad_2_without_num_lock_is_down", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NONE, false,
                extended(80)},
        KeyCase{"keypad_4_without_num_lock_is_left", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, false,
                extended(75)},
        KeyCase{"keypad_6_without_num_lock_is_right", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, false,
                extended(77)},
        KeyCase{"keypad_0_without_num_lock_is_insert", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, false,
                extended(82)},
        KeyCase{"keypad_8_with_num_lock_is_the_digit", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, false,
                character('8')},
        KeyCase{"keypad_0_with_num_lock_repeats", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, true,
                character('0')},
        KeyCase{"keypad_point_with_num_lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, false,
                character('.')},
        KeyCase{"keypad_5_with_num_lock_is_5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, false, character('5')},
        KeyCase{"keypad_plus_types_through_text", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM, false,
                std::nullopt},
        KeyCase{"keypad_5_without_num_lock_ends_a_wait", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, false,
                modifier()},
        KeyCase{"held_keypad_5_without_num_lock_does_not_repeat", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE,
                true, std::nullopt},
        KeyCase{"caps_lock_ends_a_wait", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS, false, modifier()},
        KeyCase{"num_lock_ends_a_wait", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, false,
                modifier()},
        KeyCase{"scroll_lock_ends_a_wait", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_NONE, false,
                modifier()},
        KeyCase{"held_caps_lock_does_not_repeat", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS, true,
                std::nullopt},
        KeyCase{"letter_types_through_text", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false, std::nullopt},
        KeyCase{"shifted_letter_types_through_text", SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT, false,
                std::nullopt},
        KeyCase{"digit_types_through_text", SDL_SCANCODE_8, SDLK_8, KMOD_NONE, false, std::nullopt},
        KeyCase{"left_shift_alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, modifier()},
        KeyCase{"right_ctrl_alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, false, modifier()},
        KeyCase{"left_alt_alone", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, false, modifier()},
        KeyCase{"held_modifier_does_not_repeat", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true,
                std::nullopt},
        KeyCase{"ctrl_c_is_character_3", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, false, character(3)},
        KeyCase{"ctrl_a_is_character_1", SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL, false, character(1)},
        KeyCase{"ctrl_z_follows_the_layout", SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL, false, character(26)},
        KeyCase{"altgr_letter_types_through_text", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, false,
                std::nullopt},
        KeyCase{"ctrl_break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, false, extended(0)},
        KeyCase{"pause_alone_gives_nothing", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, false, std::nullopt}),
    vornlisk::testing::case_name);

}  // namespace
}  // namespace vornlisk
