#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/common/indexed_frame.h"

namespace vornlisk {

// The picture in true colour for a window or a page: 0xAARRGGBB pixels
// at the mode's own size, row 0 first.
struct ArgbFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Looks every pixel up in the frame's palette (6-bit components widened to 8).
void convert_to_argb(const IndexedFrame& frame, ArgbFrame& out);

// Draws the mouse pointer, an arrow whose tip is at (x, y), over the frame,
// clipped to it.
void draw_mouse_pointer(ArgbFrame& frame, int x, int y);

// Draws a sign of the window, a framed box of lines of code page 437 text in
// the VGA's 8x14 glyphs, each line centred, over the middle of the frame,
// clipped to it. Only the window shows signs: the game's picture and its
// screenshots never hold them.
void draw_sign(ArgbFrame& frame, std::span<const std::string_view> lines);
// The "PAUSED" sign.
void draw_pause_sign(ArgbFrame& frame);

}  // namespace vornlisk
