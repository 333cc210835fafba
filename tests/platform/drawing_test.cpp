/*
 * Draws lines, boxes, text and single bytes and compares the resulting pixels with sets or counts
 * worked out beforehand. Most tests run in the 640x350 mode that SetUp selects, and some move on
 * to 320x200, where colours have 8 bits. Clipping is the common thread: coordinates may lie
 * anywhere in the range of int, and the part inside the screen must come out as if the whole shape
 * had been drawn. Tests that draw several shapes clear the screen between cases when they compare
 * the whole picture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <tuple>
#include <utility>

#include "screen_fixture.h"

namespace vornlisk::testing {
namespace {

using Points = std::set<std::pair<int, int>>;

class DrawingTest : public ScreenTest {
protected:
    void SetUp() override { set_screen_mode(ScreenMode::Graphics640x350); }
    // Gathers the pixels that are not colour 0. Comparing the whole set also catches stray pixels,
    // but shapes must be drawn in a colour other than 0 to be seen.
    Points lit_points() const {
        Points points;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (pixel(x, y) != 0) points.insert({x, y});
        return points;
    }
};

TEST_F(DrawingTest, draw_line_sets_the_pixels_of_the_rounding_rule) {
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    };
    // The short axis moves on once the exact line is a quarter of a pixel past the last step, not
    // half. From (0,0) to (4,1) the exact y at x = 1 is 0.25, and 0.25 + 0.75 reaches 1, so the
    // pixel is (1,1).
    const Case cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},  // endpoints swapped first
        {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 4, 1, 0, {{0, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},  // y long, walking upwards
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {5, 5, 5, 5, {{5, 5}}},
        {2, 7, 6, 7, {{2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}}},
    };
    for (const Case& c : cases) {
        clear_screen();
        draw_line(c.x1, c.y1, c.x2, c.y2, 3);
        EXPECT_EQ(lit_points(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST_F(DrawingTest, a_line_leaving_the_screen_keeps_its_inside_pixels) {
    // The inside part of a clipped line is the same as that of the whole line.
    struct Case {
        ScreenMode mode;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {ScreenMode::Graphics640x350, -20, -7, 30, 12},
        {ScreenMode::Graphics640x350, 600, 340, 700, 360},
        {ScreenMode::Graphics320x200, -5, 210, 10, -30},
        {ScreenMode::Graphics320x200, 310, -40, 330, 250},
    };
    for (const Case& c : cases) {
        set_screen_mode(c.mode);
        // A case in the mode already in force does not blank the picture, so the previous line has
        // to be cleared here.
        clear_screen();
        draw_line(c.x1, c.y1, c.x2, c.y2, 1);
        const Points clipped = lit_points();
        // The rule walked over the whole line, keeping the points on the screen.
        Points reference;
        // All cases run from left to right, so dx is positive and the endpoints need no swap.
        // Taking dy as an absolute value with a separate step keeps the divisions below free of
        // negative numbers, which C++ would round towards zero.
        const int dx = c.x2 - c.x1, dy = std::abs(c.y2 - c.y1), step = c.y2 >= c.y1 ? 1 : -1;
        const int span = std::max(dx, dy);
        for (int k = 0; k <= span; ++k) {
            // This is short * k / long + 3/4, rounded down, in whole numbers. In the first case dx
            // is 50 and dy is 19: at k = 20 the shift is (1520 + 150) / 200 = 8, so the line
            // enters the screen at (0,1).
            const int shift = dx > dy ? (dy * 4 * k + 3 * dx) / (4 * dx) : (dx * 4 * k + 3 * dy) / (4 * dy);
            const int x = dx > dy ? c.x1 + k : c.x1 + shift;
            const int y = dx > dy ? c.y1 + step * shift : c.y1 + step * k;
            if (x >= 0 && y >= 0 && x < width() && y < height()) reference.insert({x, y});
        }
        // Two empty sets would be equal, so a case that misses the screen must not pass.
        EXPECT_FALSE(reference.empty());
        EXPECT_EQ(clipped, reference) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST_F(DrawingTest, a_line_between_far_off_endpoints_draws_its_inside_part) {
    // The distance between these endpoints is 2^32 - 1, which does not fit in an int, and walking
    // all of it would take billions of steps.
    draw_line(INT_MIN, 7, INT_MAX, 7, 2);
    draw_line(3, INT_MAX, 3, INT_MIN, 2);
    // The row and the column share pixel (3,7), hence one less than 640 + 350.
    EXPECT_EQ(lit_pixel_count(), width() + height() - 1);
    EXPECT_EQ(pixel(0, 7), 2);
    EXPECT_EQ(pixel(639, 7), 2);
    EXPECT_EQ(pixel(3, 349), 2);
}

TEST_F(DrawingTest, colour_takes_its_low_byte_and_the_16_colour_mode_shows_above_15_as_15) {
    struct Case {
        ScreenMode mode;
        int colour;
        std::uint8_t drawn;
    };
    // The low byte is taken first and the limit applied afterwards: 0x105 becomes 5, not 15, while
    // -1 becomes 255 and then 15. In 320x200 mode there is no limit, so 300 becomes 300 - 256 =
    // 44.
    const Case cases[] = {
        {ScreenMode::Graphics640x350, 16, 15},   {ScreenMode::Graphics640x350, 0x10F, 15},
        {ScreenMode::Graphics640x350, 0x105, 5}, {ScreenMode::Graphics640x350, -1, 15},
        {ScreenMode::Graphics320x200, 300, 44},  {ScreenMode::Graphics320x200, 16, 16},
    };
    for (const Case& c : cases) {
        set_screen_mode(c.mode);
        draw_line(0, 0, 10, 0, c.colour);
        fill_box(0, 5, 2, 6, c.colour);
        EXPECT_EQ(pixel(10, 0), c.drawn) << c.colour;
        EXPECT_EQ(pixel(1, 6), c.drawn) << c.colour;
    }
}

TEST_F(DrawingTest, draw_box_draws_the_four_sides_only_with_corners_in_any_order) {
    const std::tuple<int, int, int, int> corner_orders[] = {
        {10, 20, 30, 40}, {30, 40, 10, 20}, {30, 20, 10, 40}};
    for (auto [x1, y1, x2, y2] : corner_orders) {
        clear_screen();
        draw_box(x1, y1, x2, y2, 4);
        Points expected;
        for (int x = 10; x <= 30; ++x) expected.insert({{x, 20}, {x, 40}});
        for (int y = 20; y <= 40; ++y) expected.insert({{10, y}, {30, y}});
        EXPECT_EQ(lit_points(), expected);
    }
}

TEST_F(DrawingTest, draw_box_without_a_colour_uses_the_text_colour) {
    set_text_colour(13);
    draw_box(-5, -5, 5, 5);
    EXPECT_EQ(pixel(5, 0), 13);
    EXPECT_EQ(pixel(0, 5), 13);
    // Just the right and bottom sides reach the screen, with 6 pixels each and the corner (5,5) in
    // common.
    EXPECT_EQ(lit_pixel_count(), 11);
}

TEST_F(DrawingTest, fill_box_is_clipped_to_the_screen) {
    fill_box(-10, -10, 5, 5, 6);
    // Both corners belong to the box, so columns and rows 0 to 5 remain, 6 * 6 pixels.
    EXPECT_EQ(lit_pixel_count(), 36);
    EXPECT_EQ(pixel(5, 5), 6);
    EXPECT_EQ(pixel(6, 5), 0);

    clear_screen();
    fill_box(700, 400, 630, 340, 2);
    // With the corners put in order and clipped, columns 630 to 639 and rows 340 to 349 remain.
    EXPECT_EQ(lit_pixel_count(), 10 * 10);
    EXPECT_EQ(pixel(639, 349), 2);

    clear_screen();
    fill_box(-30, 10, -1, 20, 2);
    // A box one column wide at the lowest int, where subtracting from a coordinate would overflow.
    fill_box(INT_MIN, INT_MIN, INT_MIN, INT_MAX, 2);
    EXPECT_EQ(lit_pixel_count(), 0);
}

TEST_F(DrawingTest, read_pixel_outside_the_screen_is_minus_one) {
    // The screen is filled so that a read that strayed to some pixel inside would give 7 rather
    // than -1.
    fill_box(0, 0, 639, 349, 7);
    const std::pair<int, int> outside[] = {{-1, 0}, {640, 0}, {0, -1}, {0, 350}, {INT_MIN, INT_MAX}};
    for (auto [x, y] : outside) EXPECT_EQ(read_pixel(x, y), -1) << x << "," << y;
    EXPECT_EQ(read_pixel(639, 349), 7);
    set_screen_mode(ScreenMode::Graphics320x200);
    EXPECT_EQ(read_pixel(320, 0), -1);
    EXPECT_EQ(read_pixel(319, 199), 0);
}

TEST_F(DrawingTest, read_pixel_sees_the_pixels_of_text) {
    set_text_colour(11);
    print_text_inline("\xDB");  // the full block
    EXPECT_EQ(read_pixel(0, 0), 11);
    // A character cell is 8 by 14 pixels in this mode, so (7,13) is its last pixel and (8,0)
    // belongs to the next cell.
    EXPECT_EQ(read_pixel(7, 13), 11);
    EXPECT_EQ(read_pixel(8, 0), 0);
}

TEST_F(DrawingTest, write_display_byte_sets_a_pixel_of_the_320x200_screen) {
    set_screen_mode(ScreenMode::Graphics320x200);
    // The offset is 320 * y + x, here 5445 for (5,17); the last pixel has offset 63999.
    write_display_byte(320 * 17 + 5, 201);
    write_display_byte(63999, 9);
    EXPECT_EQ(pixel(5, 17), 201);
    EXPECT_EQ(pixel(319, 199), 9);
    // Memory beyond the picture is not shown.
    write_display_byte(64000, 1);
    write_display_byte(-1, 1);
    EXPECT_EQ(lit_pixel_count(), 2);
    // The 16-colour screen is not this memory.
    set_screen_mode(ScreenMode::Graphics640x350);
    write_display_byte(0, 5);
    EXPECT_EQ(lit_pixel_count(), 0);
}

TEST_F(DrawingTest, every_drawing_bumps_the_generation) {
    const std::function<void()> drawings[] = {
        [] { draw_line(0, 0, 3, 3, 1); },
        [] { draw_box(0, 0, 3, 3, 1); },
        [] { fill_box(0, 0, 3, 3, 1); },
        [] { print_text_inline("A"); },
    };
    for (const auto& draw : drawings) {
        const std::uint64_t before = display.generation;
        draw();
        EXPECT_GT(display.generation, before);
    }
}

TEST(PixelOperationsInTextModeTest, are_illegal_function_calls) {
    // The buffer is there so that the sprite calls can be made at all; the refusal has to come
    // from the mode.
    SpriteBuffer buffer(100);
    const std::function<void()> operations[] = {
        [] { draw_line(0, 0, 1, 1, 1); },  [] { draw_box(0, 0, 1, 1, 1); },
        [] { draw_box(0, 0, 1, 1); },      [] { fill_box(0, 0, 1, 1, 1); },
        [] { read_pixel(0, 0); },          [&] { capture_sprite(0, 0, 1, 1, buffer); },
        [&] { put_sprite(0, 0, buffer); },
    };
    // The helper is given the mode along with the operation, so this test needs no screen fixture.
    for (const auto& operation : operations) expect_illegal_function_call(ScreenMode::Text80x25, operation);
}

}  // namespace
}  // namespace vornlisk::testing
