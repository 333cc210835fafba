#pragma once

#include <array>
#include <cstdint>

namespace vornlisk {

// The VGA's built-in character sets, code page 437: one byte per glyph row,
// bit 7 the leftmost pixel. Generated at build time from the console fonts.
extern const std::array<std::array<std::uint8_t, 14>, 256> glyphs_8x14;
extern const std::array<std::array<std::uint8_t, 8>, 256> glyphs_8x8;

}  // namespace vornlisk
