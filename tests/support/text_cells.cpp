/*
 * Checks text in a picture by comparing every pixel of its cells with the glyph bitmaps, stopping
 * at the first difference and reporting where it is. text_written runs the same check on the
 * installed machine's display.
 */
#include "support/text_cells.h"

#include "platform/display.h"
#include "platform/glyphs.h"
#include "platform/machine.h"

namespace vornlisk::testing {

namespace {

bool glyph_pixel_lit(unsigned char c, int glyph_row, int bit, int cell_height) {
    const std::uint8_t row_bits = cell_height == 14 ? glyphs_8x14[c][glyph_row] : glyphs_8x8[c][glyph_row];
    // The highest bit is the leftmost pixel: a row of 0x80 lights only bit 0 of the cell.
    return (row_bits >> (7 - bit)) & 1;
}

}  // namespace

::testing::AssertionResult text_in_cells(const PixelAt& pixel_at, int cell_height, int row, int column,
                                         std::string_view text, int colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Rows and columns count from 1: at cell height 14, row 2, column 3 starts at pixel (16,
        // 14).
        const int left = 8 * (column - 1 + static_cast<int>(i)), top = cell_height * (row - 1);
        // Plain char may be signed, and a code above 127 would then index before the start of the
        // glyph table.
        const auto c = static_cast<unsigned char>(text[i]);
        for (int y = 0; y < cell_height; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int expected = glyph_pixel_lit(c, y, x, cell_height) ? colour : 0;
                const int actual = pixel_at(left + x, top + y);
                if (actual != expected)
                    return ::testing::AssertionFailure()
                           << "'" << text[i] << "' at row " << row << ", column " << column + i << ": pixel ("
                           << left + x << ", " << top + y << ") is " << actual << ", not " << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult text_written(int row, int column, std::string_view text, int colour) {
    return text_in_cells(read_pixel, machine().display.geometry().cell_height, row, column, text, colour);
}

}  // namespace vornlisk::testing
