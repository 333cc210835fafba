#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace vornlisk::testing {

// Whether the text stands in the cells from (row, column) on, pixel for pixel
// as the VGA glyphs draw it: glyph pixels in colour, the rest of each cell 0.
::testing::AssertionResult text_written(int row, int column, std::string_view text, int colour);

}  // namespace vornlisk::testing
