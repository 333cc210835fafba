/*
 * These tests check how layout_picture() places a picture in an output of any size, and how
 * picture_point_at() turns an output position back into a picture pixel. Named cases pin exact
 * rectangles and factors, and two sweeps over many window sizes check the rules that must hold in
 * general. The picture is always shown at 4:3 whatever its own pixel counts, so its pixels are
 * usually not square. With integer scaling the rows grow by a whole factor, and the layout falls
 * back to the smooth kind where that cannot work.
 */
#include "host/common/picture_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "support/case_name.h"

namespace vornlisk {
namespace {

struct LayoutCase {
    // The name does two jobs: it labels the test, and its ending tells the test body whether to
    // expect the smooth fallback.
    const char* name;
    int output_width, output_height, picture_width, picture_height;
    bool integer_scaling;
    // The rectangle is in output pixels, as x, y, width and height, with the bars outside it.
    PixelRect shown;
    // These are the whole factors by which columns and rows are enlarged before any smooth scaling
    // to the shown size. They are at least 1, even when the picture is shown smaller than it is.
    int prescale_x, prescale_y;
};

class PictureLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayoutCases, picture_lands_where_expected) {
    const LayoutCase& c = GetParam();
    const PictureLayout layout =
        layout_picture(c.output_width, c.output_height, c.picture_width, c.picture_height, c.integer_scaling);
    EXPECT_EQ(layout.shown, c.shown);
    EXPECT_EQ(layout.prescale_x, c.prescale_x);
    EXPECT_EQ(layout.prescale_y, c.prescale_y);
    // Smooth is expected whenever integer scaling is off, and otherwise only for names with this
    // ending. Renaming such a case therefore changes what is tested.
    EXPECT_EQ(layout.smooth,
              !c.integer_scaling || std::string_view(c.name).ends_with("falls_back_to_smooth"));
}

// Worked smooth case: in 1920x1080 the height limits, so the width is 1080 * 4 / 3 = 1440 and each
// bar is (1920 - 1440) / 2 = 240. For 320x200 the factors are 1440 / 320 = 4 and 1080 / 200 = 5,
// rounded down. Worked integer case: 640x350 in 1280x960 fits two times, giving 700 rows and a
// width of 933, placed at (1280 - 933) / 2 = 173 and (960 - 700) / 2 = 130.
INSTANTIATE_TEST_SUITE_P(
    WindowLayout, PictureLayoutCases,
    ::testing::Values(
        LayoutCase{"mode13_fills_a_4_3_window", 1280, 960, 320, 200, false, {0, 0, 1280, 960}, 4, 4},
        LayoutCase{"ega_mode_fills_a_4_3_window", 1280, 960, 640, 350, false, {0, 0, 1280, 960}, 2, 2},
        LayoutCase{
            "wide_window_gets_bars_left_and_right", 1920, 1080, 320, 200, false, {240, 0, 1440, 1080}, 4, 5},
        LayoutCase{
            "tall_window_gets_bars_above_and_below", 800, 1200, 640, 350, false, {0, 300, 800, 600}, 1, 1},
        LayoutCase{"window_smaller_than_the_picture_still_shows_it",
                   320,
                   240,
                   640,
                   350,
                   false,
                   {0, 0, 320, 240},
                   1,
                   1},
        // Crisp: whole multiples of the rows, the width from 4:3.
        LayoutCase{"integer_ega_mode_in_4_3_window", 1280, 960, 640, 350, true, {173, 130, 933, 700}, 1, 2},
        LayoutCase{"integer_mode13_in_4_3_window", 1280, 960, 320, 200, true, {106, 80, 1067, 800}, 3, 4},
        LayoutCase{"integer_ega_mode_full_hd", 1920, 1080, 640, 350, true, {260, 15, 1400, 1050}, 2, 3},
        LayoutCase{"integer_mode13_full_hd", 1920, 1080, 320, 200, true, {293, 40, 1333, 1000}, 4, 5},
        LayoutCase{"integer_mode13_exact_fit", 1600, 1200, 320, 200, true, {0, 0, 1600, 1200}, 5, 6},
        // Three times the rows would be too wide at 4:3: the width decides.
        LayoutCase{"integer_in_a_narrow_window", 1200, 1100, 640, 350, true, {133, 200, 933, 700}, 1, 2},
        LayoutCase{"integer_text_mode", 1280, 960, 640, 400, true, {106, 80, 1067, 800}, 1, 2},
        // At one row per row the 4:3 width (467) would drop picture columns.
        LayoutCase{"integer_ega_mode_at_640x480_falls_back_to_smooth",
                   640,
                   480,
                   640,
                   350,
                   true,
                   {0, 0, 640, 480},
                   1,
                   1},
        LayoutCase{"integer_in_a_too_small_window_falls_back_to_smooth",
                   600,
                   450,
                   640,
                   350,
                   true,
                   {0, 0, 600, 450},
                   1,
                   1}),
    vornlisk::testing::case_name);

// Inside the output and 4:3 to within one row.
::testing::AssertionResult inside_at_4_3(const PixelRect& shown, int width, int height) {
    // Exact 4:3 means w * 3 equals h * 4. One row more or less changes h * 4 by 4, hence the
    // limit. For 1067x800 the difference is 3201 - 3200 = 1.
    if (shown.x >= 0 && shown.y >= 0 && shown.x + shown.w <= width && shown.y + shown.h <= height &&
        std::abs(shown.w * 3 - shown.h * 4) <= 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown.w << "x" << shown.h << " at " << shown.x << "," << shown.y
                                         << " in " << width << "x" << height;
}

TEST(WindowLayout, smooth_layout_is_always_4_3_inside_the_output_with_crisp_factors_that_fit) {
    // The steps 37 and 41 give 68 widths and 40 heights, odd and even mixed, so rounding is tried
    // at many sizes that are not neat multiples of a picture.
    for (int width = 100; width <= 2600; width += 37) {
        for (int height = 100; height <= 1700; height += 41) {
            for (const auto& [picture_width, picture_height] : {std::pair{640, 350}, std::pair{320, 200}}) {
                const PictureLayout layout =
                    layout_picture(width, height, picture_width, picture_height, false);
                const PixelRect& shown = layout.shown;
                ASSERT_TRUE(inside_at_4_3(shown, width, height));
                // The picture must touch the output's edges in at least one direction, otherwise
                // it could have been larger.
                ASSERT_TRUE(shown.w == width || shown.h == height) << width << "x" << height;
                // The crisp step never makes more pixels than the smooth step keeps, unless it is 1.
                ASSERT_TRUE(layout.prescale_x == 1 || layout.prescale_x * picture_width <= shown.w);
                ASSERT_TRUE(layout.prescale_y == 1 || layout.prescale_y * picture_height <= shown.h);
                // One factor more must overshoot, so the factor is the largest that fits. With
                // 1440 shown for 320 columns, 4 gives 1280 and 5 would give 1600.
                ASSERT_GT((layout.prescale_x + 1) * picture_width, shown.w);
                ASSERT_GT((layout.prescale_y + 1) * picture_height, shown.h);
            }
        }
    }
}

TEST(WindowLayout, integer_layout_keeps_4_3_within_a_row_whole_rows_and_every_column) {
    for (int width = 100; width <= 2600; width += 37) {
        for (int height = 100; height <= 1700; height += 41) {
            for (const auto& [picture_width, picture_height] :
                 {std::pair{640, 350}, std::pair{320, 200}, std::pair{640, 400}}) {
                const PictureLayout layout =
                    layout_picture(width, height, picture_width, picture_height, true);
                const PixelRect& shown = layout.shown;
                ASSERT_TRUE(inside_at_4_3(shown, width, height));
                // Integer scaling was asked for, so a smooth result here means the layout fell
                // back, and the loop below checks that it had to.
                if (layout.smooth) {
                    // Only where no whole multiple of the rows fits with every column.
                    for (int rows = picture_height; rows <= height; rows += picture_height) {
                        // This is rows * 4 / 3 rounded to the nearest whole number in integer
                        // arithmetic. For 350 rows, 2803 / 6 gives 467, and for 700 rows, 5603 / 6
                        // gives 933.
                        const int width_4_3 = (rows * 8 + 3) / 6;
                        // A multiple is ruled out if its width exceeds the window or is less than
                        // the picture's own columns. In 640x480, 350 rows would be only 467 wide
                        // for 640 columns. If the window is lower than the picture, the loop has
                        // nothing to try and the fallback stands.
                        ASSERT_TRUE(width_4_3 > width || width_4_3 < picture_width) << width << "x" << height;
                    }
                    // The checks after this apply only to whole-row layouts, which a fallback does
                    // not claim to be.
                    continue;
                }
                ASSERT_EQ(shown.h % picture_height, 0) << width << "x" << height;
                ASSERT_GE(shown.w, picture_width) << width << "x" << height;
                // The next multiple would not fit.
                const int taller = shown.h + picture_height;
                // The next multiple fails on height or on width. In 1200x1100 the layout has 700
                // rows; 1050 would fit the height but need a width of 1400.
                ASSERT_TRUE(taller > height || (taller * 8 + 3) / 6 > width) << width << "x" << height;
            }
        }
    }
}

struct PointCase {
    int output_x, output_y;
    PicturePoint expected;
};

TEST(WindowLayout, output_points_map_to_picture_pixels_through_the_letterbox_and_clamp) {
    // 640x350 shown at 1440x1080 with bars of 240 left and right.
    const PixelRect shown{240, 0, 1440, 1080};
    // Positions are taken relative to the shown area, scaled and rounded down. At x = 242, 2 * 640
    // / 1440 is below 1 and gives column 0, while 243 gives 3 * 640 / 1440 = 1.33 and so column 1.
    // Points in the bars or outside the output clamp to the nearest edge: 1680 is the first
    // position right of the picture and still gives 639.
    const PointCase cases[] = {
        {240, 0, {0, 0}},         {1679, 1079, {639, 349}}, {960, 540, {320, 175}},
        {242, 3, {0, 0}},         {243, 4, {1, 1}},         {0, 500, {0, 162}},
        {1900, 2000, {639, 349}}, {-50, -50, {0, 0}},       {1680, 1080, {639, 349}},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(picture_point_at(shown, 640, 350, c.output_x, c.output_y), c.expected)
            << c.output_x << "," << c.output_y;
}

TEST(WindowLayout, an_empty_picture_area_maps_every_point_to_the_corner) {
    // Scaling by a shown size of zero would divide by zero, so this case needs an answer of its
    // own.
    EXPECT_EQ(picture_point_at(PixelRect{0, 0, 0, 0}, 320, 200, 100, 100), (PicturePoint{0, 0}));
}

}  // namespace
}  // namespace vornlisk
