#include "host/common/picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vornlisk {

namespace {

// Height over width of one picture pixel on a 4:3 monitor.
double pixel_aspect(int picture_width, int picture_height) {
    return (picture_width * 3.0 / 4.0) / picture_height;
}

PixelRect centred(int output_width, int output_height, int width, int height) {
    return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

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
            std::max(1, height / picture_height)};
}

// Whole factors within 10% of the 4:3 shape, the largest that fit; when none
// is that near, the nearest shape (the larger of equals).
constexpr double shape_tolerance = 0.1;

}  // namespace

PictureLayout layout_picture(int output_width, int output_height, int picture_width, int picture_height,
                             bool integer_scaling) {
    if (!integer_scaling || output_width < picture_width || output_height < picture_height)
        return smooth_layout(output_width, output_height, picture_width, picture_height);
    const double wanted = pixel_aspect(picture_width, picture_height);
    const auto shape_error = [wanted](int factor_x, int factor_y) {
        return std::abs(factor_y / (factor_x * wanted) - 1.0);
    };
    int best_x = 1, best_y = 1;
    for (int factor_x = 1; factor_x <= output_width / picture_width; ++factor_x) {
        for (int factor_y = 1; factor_y <= output_height / picture_height; ++factor_y) {
            const double error = shape_error(factor_x, factor_y);
            const double best_error = shape_error(best_x, best_y);
            const bool near = error <= shape_tolerance;
            const bool best_near = best_error <= shape_tolerance;
            const bool larger = factor_x * factor_y > best_x * best_y;
            const bool better =
                near != best_near ? near
                : near            ? larger
                       : error < best_error - 1e-9 || (std::abs(error - best_error) <= 1e-9 && larger);
            if (better) {
                best_x = factor_x;
                best_y = factor_y;
            }
        }
    }
    return {centred(output_width, output_height, best_x * picture_width, best_y * picture_height), best_x,
            best_y};
}

PicturePoint picture_point_at(const PixelRect& shown, int picture_width, int picture_height, int output_x,
                              int output_y) {
    if (shown.w <= 0 || shown.h <= 0) return {};
    const auto scaled = [](int offset, int extent, int size) {
        const std::int64_t position = std::int64_t{offset} * size;
        // Floor division, so that points left of or above the picture clamp to 0.
        const std::int64_t pixel = position >= 0 ? position / extent : -((-position + extent - 1) / extent);
        return static_cast<int>(std::clamp<std::int64_t>(pixel, 0, size - 1));
    };
    return {scaled(output_x - shown.x, shown.w, picture_width),
            scaled(output_y - shown.y, shown.h, picture_height)};
}

}  // namespace vornlisk
