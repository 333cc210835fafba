/*
 * Turns one key-down of the page into the PC key press the game takes, or into nothing. The rules
 * run from the most specific to the most general: keys known by their place, Ctrl+Break, function
 * keys, the keypad's cursor keys, Ctrl with a letter, and last the character typed. The first rule
 * that claims a key settles it, so their order matters. Nothing is kept between calls.
 */
#include "host/web/browser_keys.h"

#include <array>
#include <cstdint>

#include "host/common/code_page_437_text.h"

namespace vornlisk {

namespace {

constexpr std::uint8_t page_up = 73, page_down = 81;

constexpr KeyPress character(std::uint8_t c) { return KeyPress{c, 0, false}; }
constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }

struct PlacedKey {
    std::string_view code;
    KeyPress press;
};

// The keys that give the same PC key whatever the layout, by their place.
constexpr std::array<PlacedKey, 22> placed_keys{{
    {"ArrowUp", extended(scan::up)},
    {"ArrowDown", extended(scan::down)},
    {"ArrowLeft", extended(scan::left)},
    {"ArrowRight", extended(scan::right)},
    {"Home", extended(scan::home)},
    {"End", extended(scan::end)},
    {"Insert", extended(scan::insert)},
    {"Delete", extended(scan::del)},
    {"PageUp", extended(page_up)},
    {"PageDown", extended(page_down)},
    {"Escape", character(27)},
    {"Enter", character(13)},
    {"NumpadEnter", character(13)},
    {"Backspace", character(8)},
    {"Tab", character(9)},
    {"ShiftLeft", KeyPress{0, 0, true}},
    {"ShiftRight", KeyPress{0, 0, true}},
    {"ControlLeft", KeyPress{0, 0, true}},
    {"ControlRight", KeyPress{0, 0, true}},
    {"AltLeft", KeyPress{0, 0, true}},
    {"AltRight", KeyPress{0, 0, true}},
    {"AltGraph", KeyPress{0, 0, true}},
}};

// The keypad with Num Lock off names cursor keys in KeyboardEvent.key.
constexpr std::array<PlacedKey, 10> keypad_cursor_keys{{
    {"ArrowUp", extended(scan::up)},
    {"ArrowDown", extended(scan::down)},
    {"ArrowLeft", extended(scan::left)},
    {"ArrowRight", extended(scan::right)},
    {"Home", extended(scan::home)},
    {"End", extended(scan::end)},
    {"PageUp", extended(page_up)},
    {"PageDown", extended(page_down)},
    {"Insert", extended(scan::insert)},
    {"Delete", extended(scan::del)},
}};

template <std::size_t N>
std::optional<KeyPress> find_key(const std::array<PlacedKey, N>& keys, std::string_view code) {
    for (const PlacedKey& placed : keys)
        if (placed.code == code) return placed.press;
    return std::nullopt;
}

// Takes F and one or two digits, so the result can be anything from 0 to 99 and the caller must
// check its range. "F10" goes from 1 to 1 * 10 + 0 = 10.
std::optional<int> function_key_number(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return std::nullopt;
    int number = 0;
    for (const char digit : code.substr(1)) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    return number;
}

// The letter of "KeyA" to "KeyZ", lower case.
std::optional<char> letter_key(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    return std::nullopt;
}

// One character (one UTF-8 sequence) rather than a key's name.
bool is_one_character(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key.front());
    // The lead byte tells the sequence's length: 0xC3 shifted right by 5 is 6, so two bytes.
    // "ArrowUp" starts with an ASCII byte, which asks for one byte, and its seven make it a name.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    return key.size() == length;
}

}  // namespace

std::optional<KeyPress> browser_key_press(const BrowserKey& key) {
    if (const auto placed = find_key(placed_keys, key.code)) {
        // A held modifier does not repeat on the PC either.
        if (placed->modifier_only && key.repeat) return std::nullopt;
        return placed;
    }
    if (key.code == "Pause" && key.ctrl) return extended(scan::ctrl_break);
    // F1 gives scan::f1 itself and F10 the code nine above it. F11 and F12 go on to the rules
    // below, where a key named "F11" is no single character and gives nothing.
    if (const auto number = function_key_number(key.code); number && *number >= 1 && *number <= 10)
        return extended(static_cast<std::uint8_t>(scan::f1 + *number - 1));
    // With Num Lock on the key is a digit such as "8", one character, and goes on to be typed.
    if (key.code.starts_with("Numpad") && !is_one_character(key.key))
        return find_key(keypad_cursor_keys, key.key);
    // Ctrl+letter types the control characters 1 to 26 (Ctrl+C is 3). With
    // Alt as well it is AltGr on some systems, which types its character.
    if (key.ctrl && !key.alt) {
        const bool layout_letter = key.key.size() == 1 && ((key.key[0] >= 'a' && key.key[0] <= 'z') ||
                                                           (key.key[0] >= 'A' && key.key[0] <= 'Z'));
        // The layout's letter goes before the place, so a key that types q at KeyA gives 17, not
        // 1. Where the layout types no letter from a to z, the place decides. Setting bit 0x20
        // makes capitals small: C, 67, becomes 99, and 99 - 97 + 1 is 3.
        const std::optional<char> letter =
            layout_letter ? std::optional(static_cast<char>(key.key[0] | 0x20)) : letter_key(key.code);
        if (letter) return character(static_cast<std::uint8_t>(*letter - 'a' + 1));
        return std::nullopt;
    }
    if (!is_one_character(key.key)) return std::nullopt;
    const std::string typed = code_page_437_of(key.key);
    if (typed.size() != 1) return std::nullopt;
    return character(static_cast<std::uint8_t>(typed[0]));
}

}  // namespace vornlisk
