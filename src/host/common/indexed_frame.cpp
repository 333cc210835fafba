/*
 * Turns the display state into palette indices and the colours they select, either by drawing text
 * cells or by copying the stored picture.
 */
#include "host/common/indexed_frame.h"

#include "platform/glyphs.h"
#include "platform/palettes.h"

namespace vornlisk {

namespace {

// The text screen: each cell's glyph in its colour on colour 0.
void render_text_cells(const DisplayState& display, const ModeGeometry& geometry, IndexedFrame& frame) {
    constexpr int cell_width = 8;
    for (int row = 0; row < geometry.rows; ++row) {
        for (int column = 0; column < geometry.columns; ++column) {
            const DisplayState::TextCell& cell = display.text_cells[row * geometry.columns + column];
            const auto& glyph = glyphs_8x14[cell.character];
            const std::uint8_t colour = cell.colour & 0x0F;
            for (int y = 0; y < geometry.cell_height; ++y) {
                // Row 1, column 2, y 3 starts at pixel row cell_height + 3, x 16.
                std::uint8_t* out =
                    &frame.pixels[(row * geometry.cell_height + y) * frame.width + column * cell_width];
                // The glyph's highest bit is its leftmost pixel: 0x80 >> x picks bit 7 at x 0 and
                // bit 0 at x 7.
                for (int x = 0; x < cell_width; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? colour : 0;
            }
        }
    }
}

}  // namespace

IndexedFrame render_frame(const DisplayState& display) {
    const ModeGeometry geometry = display.geometry();
    IndexedFrame frame;
    frame.width = geometry.width;
    frame.height = geometry.height;
    const std::size_t pixel_count = static_cast<std::size_t>(geometry.width) * geometry.height;
    const bool text_mode = display.mode == ScreenMode::Text80x25;
    const Palette& colours = text_mode ? standard_16_colours : display.palette;
    // Only the first colour_count entries go along, so the palette is as long as the mode has
    // colours.
    frame.palette.assign(colours.begin(), colours.begin() + geometry.colour_count);
    if (text_mode) {
        frame.pixels.assign(pixel_count, 0);
        render_text_cells(display, geometry, frame);
    } else {
        frame.pixels = display.picture;
        // A picture of the wrong size would be a platform fault; never read past it.
        frame.pixels.resize(pixel_count, 0);
        // The mask relies on the count being a power of two: with 16 colours, 0x1F & 0x0F gives
        // 0x0F. With 256, a byte cannot be out of range.
        if (geometry.colour_count < 256)
            for (std::uint8_t& pixel : frame.pixels)
                pixel &= static_cast<std::uint8_t>(geometry.colour_count - 1);
    }
    return frame;
}

}  // namespace vornlisk
