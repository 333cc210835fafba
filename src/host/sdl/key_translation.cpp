#include "host/sdl/key_translation.h"

#include <array>
#include <cstdint>

namespace vornlisk {

namespace {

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
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return extended(static_cast<std::uint8_t>(scan::f1 + (scancode - SDL_SCANCODE_F1)));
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
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return true;
        default:
            return false;
    }
}

// The Unicode code points of code page 437's bytes 0x80 to 0xFF.
constexpr std::array<char32_t, 128> upper_half_code_points = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::optional<std::uint8_t> code_page_437_byte(char32_t code_point) {
    if (code_point >= 0x20 && code_point <= 0x7E) return static_cast<std::uint8_t>(code_point);
    for (std::size_t i = 0; i < upper_half_code_points.size(); ++i)
        if (upper_half_code_points[i] == code_point) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

// Decodes one UTF-8 sequence from the front of text; nullopt (and one byte
// consumed) for a malformed one.
std::optional<char32_t> next_code_point(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || static_cast<std::size_t>(length) > text.size()) {
        text.remove_prefix(1);
        return std::nullopt;
    }
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto follow = static_cast<unsigned char>(text[i]);
        if ((follow & 0xC0) != 0x80) {
            text.remove_prefix(1);
            return std::nullopt;
        }
        code_point = code_point << 6 | (follow & 0x3F);
    }
    text.remove_prefix(length);
    return code_point;
}

}  // namespace

std::optional<KeyPress> key_press_of(const SDL_Keysym& key, bool repeat) {
    const SDL_Scancode scancode = key.scancode;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    // A held modifier does not repeat on the PC either.
    if (is_modifier(scancode)) return repeat ? std::nullopt : std::optional(KeyPress{0, 0, true});
    if (scancode == SDL_SCANCODE_PAUSE && ctrl) return extended(scan::ctrl_break);
    if (const auto special = cursor_or_function_key(scancode)) return special;
    if (const auto keypad_text = keypad_text_of(scancode)) {
        if (key.mod & KMOD_NUM) return character(static_cast<std::uint8_t>(*keypad_text));
        return keypad_cursor_key(scancode);
    }
    // Ctrl+letter types the control characters 1 to 26 (Ctrl+C is 3). With
    // Alt as well it is AltGr on some systems, which types through text.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z)
        return character(static_cast<std::uint8_t>(key.sym - SDLK_a + 1));
    return std::nullopt;
}

std::optional<char> keypad_text_of(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1));
    if (scancode == SDL_SCANCODE_KP_0) return '0';
    if (scancode == SDL_SCANCODE_KP_PERIOD) return '.';
    return std::nullopt;
}

std::string code_page_437_of(std::string_view utf8) {
    std::string bytes;
    while (!utf8.empty())
        if (const auto code_point = next_code_point(utf8))
            if (const auto byte = code_page_437_byte(*code_point)) bytes.push_back(static_cast<char>(*byte));
    return bytes;
}

}  // namespace vornlisk
