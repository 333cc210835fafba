/*
 * Turns the game's indexed picture into true colour and draws the window's own additions over it.
 * Conversion comes first, because it overwrites the whole output; pointer and signs are then
 * painted into the same pixel buffer. Drawing is clipped to the frame, so positions partly or
 * wholly outside it are allowed. Pixels are stored row by row, at index row * width + column.
 */
#include "host/common/argb_frame.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/glyphs.h"

namespace vornlisk {

namespace {

// The top byte is the alpha value; this number alone is opaque black.
constexpr std::uint32_t opaque = 0xFF000000u;
constexpr std::uint32_t pointer_outline = opaque;
constexpr std::uint32_t pointer_fill = 0xFFFFFFFFu;
constexpr std::uint32_t sign_ink = 0xFFFFFFFFu;
constexpr std::uint32_t sign_ground = 0xFF202020u;
constexpr std::string_view sign_text = "PAUSED";
constexpr int sign_padding = 6;

// The arrow: X outline, o fill, . left as it is.
constexpr std::array<std::string_view, 17> pointer_rows = {
    "X..........", "XX.........", "XoX........", "XooX.......", "XoooX......", "XooooX.....",
    "XoooooX....", "XooooooX...", "XoooooooX..", "XooooooooX.", "XoooooXXXXX", "XooXooX....",
    "XoX.XooX...", "XX..XooX...", "X....XooX..", ".....XooX..", "......XX...",
};

// A colour whose widened components are 255, 0 and 0 becomes 0xFFFF0000.
std::uint32_t argb_of(const Rgb& colour) {
    return opaque | std::uint32_t{to_8_bit(colour.r)} << 16 | std::uint32_t{to_8_bit(colour.g)} << 8 |
           to_8_bit(colour.b);
}

// With x = -3 and width = 8 columns 0 to 4 are filled. A box wholly outside the frame, or one
// without a positive size, leaves the loops with nothing to do.
void fill_clipped(ArgbFrame& frame, int x, int y, int width, int height, std::uint32_t colour) {
    const int left = std::max(x, 0), right = std::min(x + width, frame.width);
    for (int row = std::max(y, 0); row < std::min(y + height, frame.height); ++row)
        for (int column = left; column < right; ++column)
            frame.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width) +
                         static_cast<std::size_t>(column)] = colour;
}

}  // namespace

void convert_to_argb(const IndexedFrame& frame, ArgbFrame& out) {
    std::array<std::uint32_t, 256> colours{};
    // Pixel numbers that the palette does not cover come out as opaque black instead of
    // transparent zero.
    colours.fill(opaque);
    for (std::size_t i = 0; i < frame.palette.size() && i < colours.size(); ++i)
        colours[i] = argb_of(frame.palette[i]);
    out.width = frame.width;
    out.height = frame.height;
    // The caller can pass the same output again: a frame of equal or smaller size reuses the
    // vector's memory.
    out.pixels.resize(frame.pixels.size());
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) out.pixels[i] = colours[frame.pixels[i]];
}

void draw_mouse_pointer(ArgbFrame& frame, int x, int y) {
    for (int row = 0; row < static_cast<int>(pointer_rows.size()); ++row) {
        const int py = y + row;
        if (py < 0 || py >= frame.height) continue;
        for (int column = 0; column < static_cast<int>(pointer_rows[row].size()); ++column) {
            const int px = x + column;
            const char cell = pointer_rows[row][column];
            // The arrow is clipped cell by cell, so at the right or bottom edge its visible part
            // is still drawn.
            if (px < 0 || px >= frame.width || cell == '.') continue;
            frame.pixels[static_cast<std::size_t>(py) * frame.width + px] =
                cell == 'X' ? pointer_outline : pointer_fill;
        }
    }
}

// The box is sized from the longest line and the number of lines, then painted from back to front:
// frame, ground, letters.
void draw_sign(ArgbFrame& frame, std::span<const std::string_view> lines) {
    constexpr int glyph_width = 8, glyph_height = 14;
    std::size_t longest = 0;
    for (const std::string_view line : lines) longest = std::max(longest, line.size());
    // "PAUSED" gives 6 * 8 + 12 = 60 pixels by 14 + 12 = 26.
    const int width = static_cast<int>(longest) * glyph_width + 2 * sign_padding;
    const int height = static_cast<int>(lines.size()) * glyph_height + 2 * sign_padding;
    // On a 320x200 frame the 60x26 sign starts at (130, 87). A sign larger than the frame gets a
    // negative start, which the clipping handles.
    const int x = (frame.width - width) / 2, y = (frame.height - height) / 2;
    fill_clipped(frame, x, y, width, height, sign_ink);
    // One pixel smaller on each side, which leaves the first fill visible as the border.
    fill_clipped(frame, x + 1, y + 1, width - 2, height - 2, sign_ground);
    // A line two characters shorter than the longest starts 8 pixels further right. The unsigned
    // subtraction cannot wrap, since longest is the maximum of these sizes.
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // Each line in the middle of the box.
        const int line_x =
            x + sign_padding + static_cast<int>(longest - lines[line].size()) * glyph_width / 2;
        const int line_y = y + sign_padding + static_cast<int>(line) * glyph_height;
        for (std::size_t i = 0; i < lines[line].size(); ++i) {
            // Without the cast, code page bytes from 0x80 up could become negative indexes where
            // char is signed.
            const auto& glyph = glyphs_8x14[static_cast<unsigned char>(lines[line][i])];
            const int glyph_x = line_x + static_cast<int>(i) * glyph_width;
            // A glyph row is one byte with its leftmost pixel in bit 0x80; set bits are painted
            // one by one through the clipped fill, clear bits leave the ground.
            for (int row = 0; row < glyph_height; ++row)
                for (int column = 0; column < glyph_width; ++column)
                    if (glyph[static_cast<std::size_t>(row)] & (0x80 >> column))
                        fill_clipped(frame, glyph_x + column, line_y + row, 1, 1, sign_ink);
        }
    }
}

void draw_pause_sign(ArgbFrame& frame) {
    const std::string_view lines[] = {sign_text};
    draw_sign(frame, lines);
}

}  // namespace vornlisk
