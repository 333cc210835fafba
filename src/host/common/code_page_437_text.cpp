/*
 * Converts typed UTF-8 to code page 437 in two stages: a decoder takes one code point at a time
 * off the front of the text, and a lookup turns it into a byte. Either stage can yield nothing,
 * and the loop then simply goes on.
 */
#include "host/common/code_page_437_text.h"

#include <cstdint>
#include <optional>

#include "platform/code_page_437.h"

namespace vornlisk {

namespace {

// Printable ASCII keeps its number, and the upper half is searched in the table. Control
// characters and 0x7F match neither range and are dropped.
std::optional<std::uint8_t> code_page_437_byte(char32_t code_point) {
    if (code_point >= 0x20 && code_point <= 0x7E) return static_cast<std::uint8_t>(code_point);
    for (std::size_t i = 0x80; i < cp437_code_points.size(); ++i)
        if (cp437_code_points[i] == code_point) return static_cast<std::uint8_t>(i);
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
    // The length is checked before any following byte is read, so a sequence cut off at the end of
    // the text is not read past.
    if (length == 0 || static_cast<std::size_t>(length) > text.size()) {
        text.remove_prefix(1);
        return std::nullopt;
    }
    // The mask strips the length bits from the lead byte. For C3 A9 it is 0x1F: 0xC3 gives 3, and
    // 3 << 6 | 0x29 is 0xE9.
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto follow = static_cast<unsigned char>(text[i]);
        if ((follow & 0xC0) != 0x80) {
            // Just the lead byte is dropped, so in C3 41 the letter A is still decoded by the next
            // call.
            text.remove_prefix(1);
            return std::nullopt;
        }
        code_point = code_point << 6 | (follow & 0x3F);
    }
    text.remove_prefix(length);
    return code_point;
}

}  // namespace

std::string code_page_437_of(std::string_view utf8) {
    std::string bytes;
    while (!utf8.empty())
        if (const auto code_point = next_code_point(utf8))
            if (const auto byte = code_page_437_byte(*code_point)) bytes.push_back(static_cast<char>(*byte));
    return bytes;
}

}  // namespace vornlisk
