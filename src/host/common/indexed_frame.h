#pragma once

#include <cstdint>
#include <vector>

#include "platform/display_state.h"

namespace vornlisk {

// The picture as the VGA would show it: one palette index per pixel at the
// mode's own size, and the colours those indices can take (16 or 256). The
// text mode is rendered from its cells in the 8x14 glyphs. The mouse
// pointer is never part of it.
struct IndexedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row 0 first
    std::vector<Rgb> palette;          // 0 to 63 per component
};

IndexedFrame render_frame(const DisplayState& display);

// A VGA colour component (0 to 63) on the 0 to 255 scale, with 63 as 255.
constexpr std::uint8_t to_8_bit(std::uint8_t component) {
    return static_cast<std::uint8_t>((component << 2) | (component >> 4));
}

}  // namespace vornlisk
