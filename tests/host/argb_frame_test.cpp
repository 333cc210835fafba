/*
 * Checks the turning of palette-indexed frames into 32-bit ARGB pixels, and the mouse arrow and
 * text signs drawn over such pixels. Pixels lie row by row, so (x, y) is found at y * width + x,
 * and an opaque pixel has 0xFF in its top byte. Where a test measures a drawn shape, it first
 * fills the frame with one known colour and then looks for the pixels that differ or have turned
 * white.
 */
#include "host/common/argb_frame.h"

#include <gtest/gtest.h>

namespace vornlisk {
namespace {

// Every pixel starts at index 0 and the palette has 16 value-initialised entries, so a test sets
// just the entries it uses, and an index of 16 or more lies beyond the palette.
IndexedFrame blank_frame(int width, int height) {
    IndexedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    frame.palette.assign(16, Rgb{});
    return frame;
}

TEST(WindowFrame, palette_components_widen_from_six_to_eight_bits) {
    IndexedFrame frame = blank_frame(4, 1);
    // The expected bytes fit v * 4 + v / 16, which repeats the top bits at the bottom: 63 gives
    // 255, 21 gives 84 + 1 = 0x55, 32 gives 128 + 2 = 0x82 and 1 gives 4. A plain shift by two
    // would stop at 252 for full red.
    frame.palette[1] = {63, 0, 0};
    frame.palette[2] = {0, 21, 0};
    frame.palette[3] = {1, 32, 42};
    frame.pixels = {0, 1, 2, 3};
    ArgbFrame out;
    convert_to_argb(frame, out);
    ASSERT_EQ(out.width, 4);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.pixels, (std::vector<std::uint32_t>{0xFF000000u, 0xFFFF0000u, 0xFF005500u, 0xFF0482AAu}));
}

TEST(WindowFrame, indices_beyond_a_short_palette_show_black) {
    IndexedFrame frame = blank_frame(1, 1);
    frame.pixels = {200};
    ArgbFrame out;
    convert_to_argb(frame, out);
    EXPECT_EQ(out.pixels[0], 0xFF000000u);
}

class MousePointer : public ::testing::Test {
protected:
    MousePointer() { convert_to_argb(blank_frame(640, 350), frame_); }
    std::uint32_t at(int x, int y) const {
        return frame_.pixels[static_cast<std::size_t>(y) * frame_.width + x];
    }
    ArgbFrame frame_;
    static constexpr std::uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
};

TEST_F(MousePointer, arrow_has_its_outlined_tip_at_the_pointer_and_a_white_body) {
    // A colour that is neither black nor white keeps outline, body and untouched picture apart; on
    // the black frame of the constructor the outline could not be seen.
    frame_.pixels.assign(frame_.pixels.size(), 0xFF123456u);
    draw_mouse_pointer(frame_, 100, 50);
    EXPECT_EQ(at(100, 50), black);
    EXPECT_EQ(at(101, 52), white);
    EXPECT_EQ(at(101, 50), 0xFF123456u);  // beside the tip the picture shows through
    EXPECT_EQ(at(99, 50), 0xFF123456u);
}

TEST_F(MousePointer, arrow_at_the_edges_is_clipped_to_the_frame) {
    const std::vector<std::uint32_t> before = frame_.pixels;
    // The positions are the last pixel of the frame, a little above and left of it, beyond its
    // right edge, and well above it.
    for (const auto& [x, y] :
         {std::pair{639, 349}, std::pair{-5, -5}, std::pair{700, 10}, std::pair{10, -40}})
        draw_mouse_pointer(frame_, x, y);
    EXPECT_EQ(at(639, 349), black);
    EXPECT_EQ(frame_.pixels.size(), before.size());
}

TEST(WindowFrame, pause_sign_sits_in_the_middle_of_every_mode_and_leaves_the_rest) {
    constexpr std::uint32_t picture = 0xFF123456u;
    for (const auto& [width, height] : {std::pair{320, 200}, std::pair{640, 350}, std::pair{640, 480}}) {
        ArgbFrame frame;
        frame.width = width;
        frame.height = height;
        frame.pixels.assign(static_cast<std::size_t>(width) * height, picture);
        draw_pause_sign(frame);
        // The bounds start inside out, left and top past the last pixel and right and bottom at 0,
        // so the changed pixels pull them to the smallest box around the sign. The area of that
        // box equals the count of changed pixels only if the sign is solid and nothing lies
        // outside it.
        int changed = 0, left = width, right = 0, top = height, bottom = 0, ink = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * width + x];
                if (pixel == picture) continue;
                ++changed;
                ink += pixel == 0xFFFFFFFFu;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        // One box, centred within a pixel, holding six glyphs of text.
        EXPECT_EQ(changed, (right - left + 1) * (bottom - top + 1)) << width << "x" << height;
        // The margins on both sides may differ by one, since an odd remainder cannot be split
        // evenly.
        EXPECT_LE(std::abs(left - (width - 1 - right)), 1) << width << "x" << height;
        EXPECT_LE(std::abs(top - (height - 1 - bottom)), 1) << width << "x" << height;
        EXPECT_GE(right - left + 1, 6 * 8);
        // A one-pixel frame around a box of w by h takes 2 * (w - 1 + h - 1) pixels, which is the
        // right side here; white beyond that has to come from the letters.
        EXPECT_GT(ink, 2 * (right - left + bottom - top)) << "the frame and the letters";
    }
}

// A sign of several lines (the window's wait for the other player): one
// box as wide as its longest line, each line centred in it.
TEST(WindowFrame, a_sign_of_lines_centres_each_line) {
    constexpr std::uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    ArgbFrame frame;
    frame.width = 640;
    frame.height = 350;
    frame.pixels.assign(static_cast<std::size_t>(640) * 350, black);
    const std::string_view lines[] = {"waiting for the other player", "", "Escape"};
    draw_sign(frame, lines);
    const auto pixel = [&frame](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 640 + x]; };
    // The box: 28 glyphs and the padding wide, three lines high, centred.
    const int box_width = 28 * 8 + 12, box_height = 3 * 14 + 12;
    // With 6 pixels of padding on each side the box is 236 by 54, so its corner lies at ((640 -
    // 236) / 2, (350 - 54) / 2) = (202, 148).
    const int box_x = (640 - box_width) / 2, box_y = (350 - box_height) / 2;
    EXPECT_EQ(pixel(box_x, box_y), white);
    EXPECT_EQ(pixel(box_x + box_width - 1, box_y + box_height - 1), white);
    EXPECT_EQ(pixel(box_x - 1, box_y), black);
    EXPECT_EQ(pixel(box_x + box_width, box_y + box_height), black);
    // The ink of one line inside the frame: its first and last column.
    const auto ink = [&](int line) {
        // A line without ink leaves right at -1. The column loop skips the box's own white edges,
        // which would otherwise count as ink.
        int left = 640, right = -1;
        for (int y = box_y + 6 + 14 * line; y < box_y + 6 + 14 * (line + 1); ++y)
            for (int x = box_x + 1; x < box_x + box_width - 1; ++x)
                if (pixel(x, y) == white) left = std::min(left, x), right = std::max(right, x);
        return std::pair{left, right};
    };
    EXPECT_EQ(ink(1).second, -1) << "the empty line";
    const auto [left, right] = ink(2);
    // "Escape" is 22 glyphs shorter than the longest line, so it starts 22 * 8 / 2 = 88 pixels
    // further in, at 202 + 6 + 88 = 296. Its ink must begin in the first glyph cell, 296 to 303,
    // and end in the sixth, 336 to 343.
    const int line_x = box_x + 6 + (28 - 6) * 8 / 2;
    EXPECT_GE(left, line_x);
    EXPECT_LT(left, line_x + 8);
    EXPECT_LT(right, line_x + 6 * 8);
    EXPECT_GE(right, line_x + 5 * 8);
}

TEST(WindowFrame, pause_sign_on_a_frame_smaller_than_itself_is_clipped) {
    ArgbFrame frame;
    frame.width = 10;
    frame.height = 4;
    frame.pixels.assign(40, 0);
    draw_pause_sign(frame);
    EXPECT_EQ(frame.pixels.size(), 40u);
}

}  // namespace
}  // namespace vornlisk
