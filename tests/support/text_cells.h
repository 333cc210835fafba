#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace vornlisk::testing {

// The palette index of a pixel of some picture.
using PixelAt = std::function<int(int x, int y)>;

// Whether the text stands in the cells from (row, column) on, pixel for pixel
// as the VGA glyphs draw it: glyph pixels in colour, the rest of each cell 0.
// cell_height is 14 (8x14 glyphs) or 8 (8x8).
::testing::AssertionResult text_in_cells(const PixelAt& pixel_at, int cell_height, int row, int column,
                                         std::string_view text, int colour);

// The same on the installed machine's display.
::testing::AssertionResult text_written(int row, int column, std::string_view text, int colour);

}  // namespace vornlisk::testing
