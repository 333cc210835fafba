/*
 * Works out where a picture lands in a window and maps window points back to picture pixels.
 * layout_picture tries whole multiples first when asked and otherwise falls to smooth_layout;
 * picture_point_at then takes the resulting rectangle.
 */
#include "host/common/picture_layout.h"

#include <algorithm>
#include <cstdint>

namespace vornlisk {

namespace {

PixelRect centred(int output_width, int output_height, int width, int height) {
    return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

// The width of a 4:3 area of this height, to the nearest output column.
std::int64_t width_at_4_3(std::int64_t height) { return (height * 8 + 3) / 6; }

// Tries the full width first and goes by the height when that is too tall: 1920x1080 would need
// 1440 rows, so the area is 1440x1080. A 320x200 picture is then prescaled 4 by 5.
PictureLayout smooth_layout(int output_width, int output_height, int picture_width, int picture_height) {
    int width = output_width;
    int height = static_cast<int>(std::int64_t{output_width} * 3 / 4);
    if (height > output_height) {
        height = output_height;
        width = static_cast<int>(std::int64_t{output_height} * 4 / 3);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {centred(output_width, output_height, width, height), std::max(1, width / picture_width),
            std::max(1, height / picture_height), true};
}

}  // namespace

PictureLayout layout_picture(int output_width, int output_height, int picture_width, int picture_height,
                             bool integer_scaling) {
    if (integer_scaling && picture_height > 0) {
        // For 320x200 in 1920x1080 the first factor is 5: 1000 rows and 1333 columns, which fit.
        for (int factor = output_height / picture_height; factor >= 1; --factor) {
            const std::int64_t height = std::int64_t{factor} * picture_height;
            const std::int64_t width = width_at_4_3(height);
            if (width > output_width) continue;
            // Smaller factors only get narrower, so the search ends here.
            if (width < picture_width) break;
            return {centred(output_width, output_height, static_cast<int>(width), static_cast<int>(height)),
                    static_cast<int>(width / picture_width), factor, false};
        }
    }
    return smooth_layout(output_width, output_height, picture_width, picture_height);
}

PicturePoint picture_point_at(const PixelRect& shown, int picture_width, int picture_height, int output_x,
                              int output_y) {
    // An empty rectangle would be a divisor of zero below; it gives pixel (0, 0).
    if (shown.w <= 0 || shown.h <= 0) return {};
    const auto scaled = [](int offset, int extent, int size) {
        const std::int64_t position = std::int64_t{offset} * size;
        // Floor division, so that points left of or above the picture clamp to 0.
        const std::int64_t pixel = position >= 0 ? position / extent : -((-position + extent - 1) / extent);
        // An offset equal to the extent lands on size, one past the last pixel, and is brought
        // back to size - 1.
        return static_cast<int>(std::clamp<std::int64_t>(pixel, 0, size - 1));
    };
    return {scaled(output_x - shown.x, shown.w, picture_width),
            scaled(output_y - shown.y, shown.h, picture_height)};
}

}  // namespace vornlisk
