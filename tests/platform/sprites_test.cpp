/*
 * Captures rectangles of the screen into sprite buffers, puts them back and checks the pixels and
 * the refusals. Most tests paint a pattern, capture a 19 x 19 sprite from it, prepare a known
 * background and then look at what put_sprite leaves in the picture. Calls that must be refused
 * run through expect_illegal_function_call on a machine of their own, so the fixture's screen does
 * not take part in them.
 */
#include <gtest/gtest.h>

#include <array>

#include "screen_fixture.h"

namespace vornlisk::testing {
namespace {

class SpritesTest : public ScreenTest {
protected:
    void SetUp() override { set_screen_mode(ScreenMode::Graphics320x200); }

    // A 19 x 19 sprite of many colours, captured from a patterned screen.
    SpriteBuffer patterned_sprite() {
        // The pattern stays on the screen afterwards, so a test that needs a known background
        // clears or fills it after this call.
        paint_pattern();
        // A buffer needs 4 more than one per pixel, here 365. Both corners belong to the
        // rectangle, so 10 to 28 is 19 pixels.
        SpriteBuffer sprite(4 + 19 * 19);
        capture_sprite(10, 10, 28, 28, sprite);
        return sprite;
    }
    // The colour changes by 7 from one column to the next and by 13 from row to row, modulo the
    // colours of the mode, so a copy that is shifted or has x and y swapped does not match. With
    // 256 colours the pixel at (40, 50) is 930 % 256 = 162.
    void paint_pattern() {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                display.picture[static_cast<std::size_t>(y * width() + x)] =
                    static_cast<std::uint8_t>((x * 7 + y * 13) % display.geometry().colour_count);
    }
};

TEST_F(SpritesTest, capture_copies_the_rectangle_from_its_top_left_corner) {
    paint_pattern();
    // Opposite corners may come in any order: all three name columns 40 to 42 and rows 50 to 51,
    // which is 3 x 2 pixels.
    const std::array<int, 4> corner_orders[] = {{40, 50, 42, 51}, {42, 51, 40, 50}, {42, 50, 40, 51}};
    for (auto [x1, y1, x2, y2] : corner_orders) {
        SpriteBuffer sprite(4 + 6);
        capture_sprite(x1, y1, x2, y2, sprite);
        ASSERT_EQ(sprite.width, 3);
        ASSERT_EQ(sprite.height, 2);
        ASSERT_EQ(sprite.pixels.size(), 6u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(sprite.pixels[static_cast<std::size_t>(y * 3 + x)], pixel(40 + x, 50 + y));
    }
}

TEST_F(SpritesTest, capture_into_a_buffer_too_small_is_an_illegal_function_call) {
    SpriteBuffer exact(4 + 19 * 19);
    capture_sprite(0, 0, 18, 18, exact);
    EXPECT_EQ(exact.width, 19);
    expect_illegal_function_call(ScreenMode::Graphics320x200, [] {
        // One less than the exact size that was accepted above.
        SpriteBuffer small(4 + 19 * 19 - 1);
        capture_sprite(0, 0, 18, 18, small);
    });
}

TEST_F(SpritesTest, capture_of_a_rectangle_leaving_the_screen_is_an_illegal_function_call) {
    // Column 320 and row 200 are the first ones outside the screen.
    const std::array<int, 4> leaving[] = {{-1, 0, 5, 5}, {315, 0, 320, 5}, {0, 195, 5, 200}};
    for (const auto& corners : leaving)
        expect_illegal_function_call(ScreenMode::Graphics320x200, [&] {
            // Each rectangle is 6 x 6, so this buffer has ample room and only the position can
            // cause the refusal.
            SpriteBuffer buffer(1000);
            capture_sprite(corners[0], corners[1], corners[2], corners[3], buffer);
        });
}

TEST_F(SpritesTest, put_sprite_twice_restores_screen) {
    const SpriteBuffer sprite = patterned_sprite();
    // The box surrounds the sprite's place, so the background to restore is not just 0.
    fill_box(90, 90, 130, 130, 77);
    const std::vector<std::uint8_t> before = display.picture;
    put_sprite(100, 100, sprite);
    // Without this check a put_sprite that draws nothing would pass as well.
    EXPECT_NE(display.picture, before);
    put_sprite(100, 100, sprite);
    EXPECT_EQ(display.picture, before);
}

TEST_F(SpritesTest, put_sprite_combines_by_exclusive_or) {
    const SpriteBuffer sprite = patterned_sprite();
    clear_screen();
    fill_box(200, 100, 218, 109, 0x5A);  // the upper half of the sprite's place
    put_sprite(200, 100, sprite);
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 19; ++x) {
            const std::uint8_t own = sprite.pixels[static_cast<std::size_t>(y * 19 + x)];
            // Rows 0 to 9 lie over the box and give own ^ 0x5A; below it the background is 0, and
            // 0 ^ own is own.
            EXPECT_EQ(pixel(200 + x, 100 + y), y < 10 ? (own ^ 0x5A) : own) << x << "," << y;
        }
    }
}

TEST_F(SpritesTest, put_sprite_must_lie_wholly_on_the_screen) {
    const SpriteBuffer sprite = patterned_sprite();
    clear_screen();
    // 301 + 18 = 319 and 181 + 18 = 199, the last column and row, so one step further in either
    // direction is refused.
    put_sprite(301, 181, sprite);
    EXPECT_EQ(pixel(319, 199), sprite.pixels.back());
    const std::array<int, 2> off_screen[] = {{302, 181}, {301, 182}, {-1, 0}, {0, -1}};
    for (const auto& place : off_screen)
        expect_illegal_function_call(ScreenMode::Graphics320x200,
                                     [&] { put_sprite(place[0], place[1], sprite); });
}

TEST_F(SpritesTest, put_sprite_in_640x350_uses_the_whole_screen_and_keeps_4_bits) {
    const SpriteBuffer sprite = patterned_sprite();  // colours up to 255
    set_screen_mode(ScreenMode::Graphics640x350);
    put_sprite(621, 331, sprite);
    for (std::uint8_t value : display.picture) ASSERT_LE(value, 15);
    // The first pixel was captured at (10, 10) with colour 70 + 130 = 200, or 0xC8, of which the
    // low four bits, 8, remain.
    EXPECT_EQ(pixel(621, 331), sprite.pixels.front() & 0x0F);
    expect_illegal_function_call(ScreenMode::Graphics640x350, [&] { put_sprite(622, 331, sprite); });
}

TEST_F(SpritesTest, put_sprite_of_a_buffer_without_a_picture_is_an_illegal_function_call) {
    expect_illegal_function_call(ScreenMode::Graphics320x200, [] { put_sprite(0, 0, SpriteBuffer(100)); });
    expect_illegal_function_call(ScreenMode::Graphics320x200, [] {
        SpriteBuffer damaged(100);
        damaged.width = 5;
        damaged.height = 5;
        // A 5 x 5 picture needs 25 pixels; with 24 the size and the contents disagree, and the
        // sprite must be refused.
        damaged.pixels.resize(24);
        put_sprite(0, 0, damaged);
    });
}

}  // namespace
}  // namespace vornlisk::testing
