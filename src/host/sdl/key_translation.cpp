/*
 * Translates SDL key-down events into the key presses of a PC keyboard: a character, an extended
 * scan code, or a press that only ends a wait. key_press_of tries the groups of keys in a fixed
 * order, and the first that knows the key decides. What none of them knows gives nullopt and is
 * left to text input.
 */
#include "host/sdl/key_translation.h"

#include <array>
#include <cstdint>

namespace vornlisk {

namespace {

// A KeyPress carries either a character or a scan code, with the other left 0; the last field
// marks a press that only ends a wait.
constexpr KeyPress character(std::uint8_t c) { return KeyPress{c, 0, false}; }
constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }

constexpr std::uint8_t page_up = 73, page_down = 81;

// The keypad with Num Lock off acts as the cursor block.
std::optional<KeyPress> keypad_cursor_key(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_KP_8:
            return extended(scan::up);
        case SDL_SCANCODE_KP_2:
            return extended(scan::down);
        case SDL_SCANCODE_KP_4:
            return extended(scan::left);
        case SDL_SCANCODE_KP_6:
            return extended(scan::right);
        case SDL_SCANCODE_KP_7:
            return extended(scan::home);
        case SDL_SCANCODE_KP_1:
            return extended(scan::end);
        case SDL_SCANCODE_KP_9:
            return extended(page_up);
        case SDL_SCANCODE_KP_3:
            return extended(page_down);
        case SDL_SCANCODE_KP_0:
            return extended(scan::insert);
        case SDL_SCANCODE_KP_PERIOD:
            return extended(scan::del);
        default:
            return std::nullopt;
    }
}

std::optional<KeyPress> cursor_or_function_key(SDL_Scancode scancode) {
    // SDL numbers F1 to F10 in a row, so F3 gives scan::f1 + 2. F11 and F12 lie outside the range
    // and give nothing.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return extended(static_cast<std::uint8_t>(scan::f1 + (scancode - SDL_SCANCODE_F1)));
    // Only the scancode is looked at, so held modifiers change nothing: Shift+Tab gives 9 just as
    // Tab does.
    switch (scancode) {
        case SDL_SCANCODE_UP:
            return extended(scan::up);
        case SDL_SCANCODE_DOWN:
            return extended(scan::down);
        case SDL_SCANCODE_LEFT:
            return extended(scan::left);
        case SDL_SCANCODE_RIGHT:
            return extended(scan::right);
        case SDL_SCANCODE_HOME:
            return extended(scan::home);
        case SDL_SCANCODE_END:
            return extended(scan::end);
        case SDL_SCANCODE_INSERT:
            return extended(scan::insert);
        case SDL_SCANCODE_DELETE:
            return extended(scan::del);
        case SDL_SCANCODE_PAGEUP:
            return extended(page_up);
        case SDL_SCANCODE_PAGEDOWN:
            return extended(page_down);
        case SDL_SCANCODE_ESCAPE:
            return character(27);
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return character(13);
        case SDL_SCANCODE_BACKSPACE:
            return character(8);
        case SDL_SCANCODE_TAB:
            return character(9);
        default:
            return std::nullopt;
    }
}

bool is_modifier(SDL_Scancode scancode) {
    // The GUI keys are not listed, so pressed alone they give no key press.
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        // The lock keys put nothing in the buffer either; they end a wait.
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The flag repeat matters only for modifiers, lock keys and keypad 5, which give nothing when
// repeated; any other key gives the same press again.
std::optional<KeyPress> key_press_of(const SDL_Keysym& key, bool repeat) {
    const SDL_Scancode scancode = key.scancode;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    // A held modifier does not repeat on the PC either.
    if (is_modifier(scancode)) return repeat ? std::nullopt : std::optional(KeyPress{0, 0, true});
    // Pause without Ctrl is in none of the groups below and ends as nullopt.
    if (scancode == SDL_SCANCODE_PAUSE && ctrl) return extended(scan::ctrl_break);
    // Comes before the keypad test, but takes only Enter from the keypad; the digits and the
    // period are left for the next step.
    if (const auto special = cursor_or_function_key(scancode)) return special;
    // Only the keypad's digits and period enter here. Its other signs, such as plus and minus,
    // fall through to text input.
    if (const auto keypad_text = keypad_text_of(scancode)) {
        // With Num Lock on, keypad 8 gives the character '8'; with it off, the same key gives
        // scan::up.
        if (key.mod & KMOD_NUM) return character(static_cast<std::uint8_t>(*keypad_text));
        // Keypad 5 has no cursor key: like a modifier it only ends a wait.
        if (const auto cursor = keypad_cursor_key(scancode)) return cursor;
        return repeat ? std::nullopt : std::optional(KeyPress{0, 0, true});
    }
    // Ctrl+letter types the control characters 1 to 26 (Ctrl+C is 3). With
    // Alt as well it is AltGr on some systems, which types through text.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z)
        return character(static_cast<std::uint8_t>(key.sym - SDLK_a + 1));
    // Letters, digits and punctuation without Ctrl end here, and so does AltGr where it shows as
    // Ctrl with Alt.
    return std::nullopt;
}

std::optional<char> keypad_text_of(SDL_Scancode scancode) {
    // SDL numbers keypad 1 to 9 in a row and puts 0 after 9, so 0 needs its own line. Keypad 5 is
    // '1' + 4, which is '5'.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1));
    if (scancode == SDL_SCANCODE_KP_0) return '0';
    if (scancode == SDL_SCANCODE_KP_PERIOD) return '.';
    return std::nullopt;
}

}  // namespace vornlisk
