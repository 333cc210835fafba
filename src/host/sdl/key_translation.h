#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/common/code_page_437_text.h"
#include "platform/keyboard_buffer.h"

namespace vornlisk {

// The key press that a key-down event gives by itself: the control keys,
// the extended keys with their scan codes, a modifier or lock key alone (and
// keypad 5 with Num Lock off), Ctrl+letter,
// Ctrl+Break and the keypad's digits and cursor keys. Other keys that type a
// character (letters, digits, punctuation) give nullopt here and arrive
// through text input instead, so that no key is delivered twice.
std::optional<KeyPress> key_press_of(const SDL_Keysym& key, bool repeat);

// The text a keypad key types with Num Lock on. The key-down event already
// delivers the key, so the text input that may follow it is dropped.
std::optional<char> keypad_text_of(SDL_Scancode scancode);

}  // namespace vornlisk
