/*
 * Checks the duel's status strip by what is on the screen: the bars pixel by pixel, the selection
 * markers as text cells with their colour.
 */
#include "duel/status_strip.h"

#include "support/text_cells.h"

namespace vornlisk::testing {

namespace {

struct Cell {
    int row, column;
};

// Marker cells by kind 1 to 4.
constexpr std::array<Cell, 4> bryx_marker_cells{{{1, 1}, {1, 10}, {2, 1}, {2, 11}}};
constexpr std::array<Cell, 4> kaldren_marker_cells{{{1, 2}, {1, 11}, {2, 2}, {2, 12}}};

::testing::AssertionResult marker_cell_shows(const std::array<Cell, 4>& cells, int kind, int selected,
                                             int colour) {
    // Kinds count from 1 and the array from 0, so kind must be 1 to 4; the lookup is not
    // range-checked.
    const Cell cell = cells[static_cast<std::size_t>(kind - 1)];
    // A cell that is not selected must be blank in colour 0, so a marker left over from an earlier
    // selection fails too.
    return kind == selected ? text_written(cell.row, cell.column, "*", colour)
                            : text_written(cell.row, cell.column, " ", 0);
}

}  // namespace

::testing::AssertionResult bar_shows(const PixelReader& pixel, const StripBar& bar, int value) {
    for (int x = bar.left; x <= bar.right; ++x)
        for (int y = bar.top; y <= bar.bottom; ++y) {
            // The value is the number of columns in colour 1 at the right end. For bryx_hit_bar at
            // 21, 229 - 21 = 208: columns 185 to 208 expect colour 3 and 209 to 229 colour 1.
            const int expected = x <= bar.right - value ? bar.owner_colour : 1;
            if (pixel(x, y) != expected)
                return ::testing::AssertionFailure() << bar.name << " at value " << value << ": pixel (" << x
                                                     << ", " << y << ") is " << pixel(x, y);
        }
    return ::testing::AssertionSuccess();
}

void expect_markers(int kaldren_kind, int bryx_kind) {
    for (int kind = 1; kind <= 4; ++kind) {
        EXPECT_TRUE(marker_cell_shows(bryx_marker_cells, kind, bryx_kind, 3)) << "BRYX kind " << kind;
        EXPECT_TRUE(marker_cell_shows(kaldren_marker_cells, kind, kaldren_kind, 4))
            << "KALDREN kind " << kind;
    }
}

}  // namespace vornlisk::testing
