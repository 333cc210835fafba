#include <algorithm>
#include <cstdlib>

#include "platform/display.h"
#include "platform/display_access.h"
#include "platform/wide_integer.h"

namespace vornlisk {

using screen::display;

namespace {

// The offset along the short axis after step k: floor(short * k / long + 3/4).
// 128 bits keep the product exact for any pair of int endpoints; lines that
// fit on a screen need only 64.
std::int64_t short_axis_offset(std::int64_t short_extent, std::int64_t step, std::int64_t long_extent) {
    if (long_extent == 0) return 0;
    constexpr std::int64_t fits_64_bits = std::int64_t{1} << 30;
    if (short_extent < fits_64_bits && step < fits_64_bits && long_extent < fits_64_bits)
        return (4 * short_extent * step + 3 * long_extent) / (4 * long_extent);
    const Int128 scaled = static_cast<Int128>(4 * short_extent) * step + 3 * long_extent;
    return static_cast<std::int64_t>(scaled / (4 * long_extent));
}

void plot_clipped(DisplayState& state, std::int64_t x, std::int64_t y, std::uint8_t colour) {
    const ModeGeometry geometry = state.geometry();
    if (x < 0 || y < 0 || x >= geometry.width || y >= geometry.height) return;
    state.picture[static_cast<std::size_t>(y * geometry.width + x)] = colour;
}

// Walks the line in long + 1 steps, visiting only the steps whose long-axis
// coordinate lies on the screen, so that far-off endpoints cost nothing.
void line_pixels(DisplayState& state, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::uint8_t colour) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const ModeGeometry geometry = state.geometry();
    const std::int64_t dx = x2 - x1;
    const std::int64_t dy = std::abs(y2 - y1);
    const std::int64_t y_direction = y2 >= y1 ? 1 : -1;
    if (dy >= dx) {
        // y is the long axis: step k is the row y1 + y_direction * k.
        const std::int64_t near_row = y_direction > 0 ? -y1 : y1 - (geometry.height - 1);
        const std::int64_t far_row = y_direction > 0 ? geometry.height - 1 - y1 : y1;
        for (std::int64_t k = std::max<std::int64_t>(0, near_row); k <= std::min(dy, far_row); ++k)
            plot_clipped(state, x1 + short_axis_offset(dx, k, dy), y1 + y_direction * k, colour);
    } else {
        for (std::int64_t k = std::max<std::int64_t>(0, -x1); k <= std::min(dx, geometry.width - 1 - x1); ++k)
            plot_clipped(state, x1 + k, y1 + y_direction * short_axis_offset(dy, k, dx), colour);
    }
}

}  // namespace

void draw_line(int x1, int y1, int x2, int y2, int colour) {
    DisplayState& state = display();
    screen::require_graphics_mode(state);
    line_pixels(state, x1, y1, x2, y2, screen::drawing_colour(state, colour));
    ++state.generation;
}

void draw_box(int x1, int y1, int x2, int y2, int colour) {
    DisplayState& state = display();
    screen::require_graphics_mode(state);
    const std::uint8_t drawn = screen::drawing_colour(state, colour);
    line_pixels(state, x1, y2, x2, y2, drawn);
    line_pixels(state, x1, y1, x2, y1, drawn);
    line_pixels(state, x2, y1, x2, y2, drawn);
    line_pixels(state, x1, y1, x1, y2, drawn);
    ++state.generation;
}

void draw_box(int x1, int y1, int x2, int y2) { draw_box(x1, y1, x2, y2, display().text_colour); }

void fill_box(int x1, int y1, int x2, int y2, int colour) {
    DisplayState& state = display();
    screen::require_graphics_mode(state);
    const ModeGeometry geometry = state.geometry();
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), geometry.width - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), geometry.height - 1);
    if (left > right || top > bottom) return;
    const std::uint8_t drawn = screen::drawing_colour(state, colour);
    std::uint8_t* row = state.picture.data() + static_cast<std::size_t>(top * geometry.width + left);
    if (left == 0 && right == geometry.width - 1) {
        // Whole rows lie side by side in memory: one fill covers them all.
        std::fill(row, row + static_cast<std::size_t>((bottom - top + 1) * geometry.width), drawn);
    } else {
        for (int y = top; y <= bottom; ++y, row += geometry.width)
            std::fill(row, row + (right - left + 1), drawn);
    }
    ++state.generation;
}

int read_pixel(int x, int y) {
    const DisplayState& state = display();
    screen::require_graphics_mode(state);
    const ModeGeometry geometry = state.geometry();
    if (x < 0 || y < 0 || x >= geometry.width || y >= geometry.height) return -1;
    return state.picture[static_cast<std::size_t>(y * geometry.width + x)];
}

}  // namespace vornlisk
