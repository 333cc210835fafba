/*
 * Whole-number division rounds down to the multiple that fits both ways: 1920x1000 gives min(3, 2)
 * = 2, so 1280x960.
 */
#include "host/common/window_fit.h"

#include <algorithm>

namespace vornlisk {

namespace {
constexpr int base_width = 640, base_height = 480;
}

WindowFit fit_window(int usable_width, int usable_height, int wanted_scale) {
    const int largest = std::min(usable_width / base_width, usable_height / base_height);
    const int scale = wanted_scale > 0 ? std::min(wanted_scale, largest) : largest;
    if (scale >= 1) return {base_width * scale, base_height * scale, scale};
    // 600x400 gives a width of min(600, 533) = 533 and a height of 399; neither side drops below
    // 1.
    const int width = std::max(1, std::min(usable_width, usable_height * 4 / 3));
    return {width, std::max(1, width * 3 / 4), 0};
}

}  // namespace vornlisk
