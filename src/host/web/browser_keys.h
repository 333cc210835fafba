#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard_buffer.h"

namespace vornlisk {

// A key-down event of the page, as the browser describes it.
struct BrowserKey {
    std::string_view code;  // KeyboardEvent.code, the key's place: "KeyA", "Numpad8", "ArrowUp"
    std::string_view key;   // KeyboardEvent.key, what it types or names: "a", "8", "ArrowUp"
    bool ctrl = false;
    bool alt = false;
    bool repeat = false;
};

// The PC key press a key-down gives, as the window gives it: the control
// and extended keys by their place, a modifier alone, Ctrl+letter as the
// control characters 1 to 26, Ctrl+Break, the keypad's digits with Num Lock
// on and its cursor keys with Num Lock off, and any other key by the one
// character it types, in code page 437. nullopt for a key the PC lacks
// (a dead key, a character the code page lacks, a key of the browser's own).
std::optional<KeyPress> browser_key_press(const BrowserKey& key);

}  // namespace vornlisk
