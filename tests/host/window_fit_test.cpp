/*
 * Gives fit_window the usable size of a display and a wanted scale, and compares the window size
 * and scale that come back. The picture counts as 640x480, and a wanted scale of 0 asks for the
 * largest that fits.
 */
#include "host/common/window_fit.h"

#include <gtest/gtest.h>

namespace vornlisk {
namespace {

struct FitCase {
    const char* name;
    int usable_width, usable_height, wanted_scale;
    WindowFit expected;
};

TEST(WindowFit, the_window_is_the_largest_whole_multiple_that_fits_or_the_one_asked_for) {
    // A wanted scale that is too large is lowered: 3 needs 1920x1440, so 1280x1024 gets 2. Below
    // 640x480 the scale is 0 and the 4:3 shape is kept, rounded down: a height of 400 allows a
    // width of 533, and 533 * 3 / 4 gives 399.
    const FitCase cases[] = {
        {"laptop_gets_1x", 1366, 768 - 30, 0, {640, 480, 1}},
        {"full_hd_gets_2x", 1920, 1080 - 40, 0, {1280, 960, 2}},
        {"4k_gets_4x", 3840, 2160, 0, {2560, 1920, 4}},
        {"exact_fit", 1920, 1440, 0, {1920, 1440, 3}},
        {"asked_scale_that_fits", 3840, 2160, 2, {1280, 960, 2}},
        {"scale_3_on_1280x1024_becomes_2", 1280, 1024, 3, {1280, 960, 2}},
        {"scale_2_on_a_laptop_becomes_1", 1366, 738, 2, {640, 480, 1}},
        {"display_smaller_than_640x480", 800, 400, 0, {533, 399, 0}},
        {"narrow_display", 600, 800, 1, {600, 450, 0}},
        {"nothing_usable_still_gives_a_pixel", 0, 0, 0, {1, 1, 0}},
    };
    for (const FitCase& c : cases) {
        const WindowFit fit = fit_window(c.usable_width, c.usable_height, c.wanted_scale);
        EXPECT_EQ(fit.width, c.expected.width) << c.name;
        EXPECT_EQ(fit.height, c.expected.height) << c.name;
        EXPECT_EQ(fit.scale, c.expected.scale) << c.name;
    }
}

}  // namespace
}  // namespace vornlisk
