#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/gif_reader.h"
#include "assets/gif_test_support.h"
#include "data/records.h"
#include "support/case_name.h"

// Image data that giflib does not write: hand-packed codes, our own writer's
// deferred clears and missing leading clears, damaged and truncated streams.
namespace vornlisk::testing {
namespace {

// Colours 1, 2, 3, 1 in codes of 3 and then 4 bits.
Bytes four_pixel_codes() { return code_blocks({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {5, 4}}); }

HandMadeGif image_of(int width, int height, Bytes data, std::uint8_t min_code_size = 2) {
    HandMadeGif file;
    file.width = static_cast<std::int16_t>(width);
    file.height = static_cast<std::int16_t>(height);
    file.min_code_size = min_code_size;
    file.image_data = std::move(data);
    return file;
}

std::vector<std::uint8_t> noise(int count, int colours, std::uint32_t seed) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels.push_back(static_cast<std::uint8_t>((seed >> 16) % static_cast<std::uint32_t>(colours)));
    }
    return pixels;
}

class GifDecoding : public PaintingTest {
protected:
    // Paints the file, which must not end the program.
    void paint_ok(const HandMadeGif& file) { ASSERT_EQ(paint(file.bytes()), std::nullopt); }
};

TEST_F(GifDecoding, image_at_100_50_is_drawn_there_on_the_background) {
    HandMadeGif file = image_of(4, 1, four_pixel_codes());
    file.left = 100;
    file.top = 50;
    file.background = 2;
    paint_ok(file);
    const Bytes expected{1, 2, 3, 1};
    expect_picture(100, 50, 4, 1, expected, 2);
}

TEST_F(GifDecoding, code_equal_to_next_free_code_is_previous_string_and_its_first_pixel) {
    paint_ok(image_of(3, 1, code_blocks({{4, 3}, {1, 3}, {6, 3}, {5, 3}})));
    const Bytes expected{1, 1, 1};
    expect_picture(0, 0, 3, 1, expected, 0);
}

TEST_F(GifDecoding, code_above_next_free_code_stops_silently_and_keeps_what_was_drawn) {
    paint_ok(image_of(4, 1, code_blocks({{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}})));
    const Bytes expected{1, 0, 0, 0};
    expect_picture(0, 0, 4, 1, expected, 0);
    // The next file decodes in full.
    paint_ok(image_of(4, 1, four_pixel_codes()));
    const Bytes next{1, 2, 3, 1};
    expect_picture(0, 0, 4, 1, next, 0);
}

// Rows of an interlaced image, listed in the order the file delivers them.
struct InterlaceCase {
    const char* name;
    int top;
    int height;
    std::vector<int> rows;
};

class GifInterlace : public PaintingTest, public ::testing::WithParamInterface<InterlaceCase> {};

TEST_P(GifInterlace, fills_the_rows_pass_by_pass) {
    const InterlaceCase& c = GetParam();
    // One pixel a row, its value the row's place in the file (1 to 255, then again).
    std::vector<std::uint8_t> arrivals;
    for (std::size_t k = 0; k < c.rows.size(); ++k)
        arrivals.push_back(static_cast<std::uint8_t>(k % 255 + 1));
    HandMadeGif file = image_of(1, c.height, gif::sub_blocks(gif::lzw_encode(arrivals, 8)), 8);
    file.top = static_cast<std::int16_t>(c.top);
    file.image_flags = 0x40;
    ASSERT_EQ(paint(file.bytes()), std::nullopt);
    std::vector<std::uint8_t> column(static_cast<std::size_t>(c.height));
    for (std::size_t k = 0; k < c.rows.size(); ++k)
        column[static_cast<std::size_t>(c.rows[k] - c.top)] = arrivals[k];
    expect_picture(0, c.top, 1, c.height, column, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, GifInterlace,
    ::testing::Values(InterlaceCase{"rows_48_at_top_0", 0, 48, interlace_order(48)},
                      InterlaceCase{"rows_3_at_top_10_pass_2_has_none", 10, 3, {10, 12, 11}},
                      // The first pass runs below row 199; the later
                      // passes still fill the rows above it.
                      InterlaceCase{"rows_260_go_on_below_the_screen", 0, 260, interlace_order(260)}),
    vornlisk::testing::case_name);

class GifStraddling : public PaintingTest, public ::testing::WithParamInterface<int> {};

// With 9-bit codes in tiny sub-blocks, codes keep running from one block into the next.
TEST_P(GifStraddling, codes_run_on_across_sub_blocks) {
    const std::vector<std::uint8_t> pixels = noise(50 * 20, 256, 3);
    HandMadeGif file = image_of(50, 20, gif::sub_blocks(gif::lzw_encode(pixels, 8), GetParam()), 8);
    file.screen_flags = 0x87;
    file.colour_table.assign(768, 0);
    ASSERT_EQ(paint(file.bytes()), std::nullopt);
    expect_picture(0, 0, 50, 20, pixels, 0);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, GifStraddling, ::testing::Values(1, 2, 3, 7, 254));

struct WriterCase {
    const char* name;
    gif::LzwOptions options;
};

class GifStreams : public PaintingTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(GifStreams, decode_to_the_pixels_they_were_made_from) {
    const std::vector<std::uint8_t> pixels = noise(300 * 150, 256, 11);
    HandMadeGif file = image_of(300, 150, gif::sub_blocks(gif::lzw_encode(pixels, 8, GetParam().options)), 8);
    file.screen_flags = 0x87;
    file.colour_table.assign(768, 0);
    ASSERT_EQ(paint(file.bytes()), std::nullopt);
    expect_picture(0, 0, 300, 150, pixels, 0);
}

INSTANTIATE_TEST_SUITE_P(
    OwnWriter, GifStreams,
    ::testing::Values(
        WriterCase{"deferred_clear", {.leading_clear = true, .codes_before_deferred_clear = 40}},
        WriterCase{"full_table_never_cleared", {.leading_clear = true, .codes_before_deferred_clear = -1}},
        WriterCase{"no_leading_clear", {.leading_clear = false, .codes_before_deferred_clear = 0}},
        WriterCase{"no_leading_clear_deferred", {.leading_clear = false, .codes_before_deferred_clear = 7}}),
    vornlisk::testing::case_name);

TEST_F(GifDecoding, full_table_stops_growing_at_4096_entries_and_12_bits) {
    const std::vector<std::uint8_t> pixels = noise(200 * 100, 256, 5);
    HandMadeGif file = image_of(
        200, 100, gif::sub_blocks(gif::lzw_encode(pixels, 8, {.codes_before_deferred_clear = -1})), 8);
    paint_ok(file);
    EXPECT_EQ(gif_reader.next_free_code, 4096);
    EXPECT_EQ(gif_reader.code_width, 12);
    EXPECT_EQ(gif_reader.code_mask, 4095);
}

TEST_F(GifDecoding, code_size_11_reads_12_bit_codes) {
    paint_ok(image_of(2, 1, code_blocks({{2048, 12}, {5, 12}, {7, 12}, {2049, 12}}), 11));
    const Bytes expected{5, 7};
    expect_picture(0, 0, 2, 1, expected, 0);
}

// Codes wider than 12 bits are beyond the tables: the screen is prepared
// and the image ends before its first code.
TEST_F(GifDecoding, code_size_12_and_above_paint_only_the_background) {
    for (const int min_code_size : {12, 13, 255}) {
        HandMadeGif file =
            image_of(4, 1, code_blocks({{1, 13}, {2, 13}}), static_cast<std::uint8_t>(min_code_size));
        file.background = 3;
        paint_ok(file);
        expect_picture(0, 0, 0, 0, {}, 3);
        EXPECT_EQ(test_machine.machine.display.palette[1], (Rgb{63, 0, 0})) << min_code_size;
    }
}

TEST_F(GifDecoding, width_0_or_negative_ends_the_image_at_once) {
    for (const int width : {0, -1, -32768}) {
        HandMadeGif file = image_of(width, 4, {});  // no image data at all
        file.background = 2;
        paint_ok(file);
        expect_picture(0, 0, 0, 0, {}, 2);
    }
}

// A plain image that fills the screen stops after row 199 without reading
// its end code, so data cut off there is no error.
TEST_F(GifDecoding, full_screen_image_stops_below_row_199_before_its_end_code) {
    const std::vector<std::uint8_t> pixels = noise(320 * 200, 4, 9);
    Bytes codes = gif::lzw_encode(pixels, 2);
    codes.pop_back();  // drops the byte holding the end code
    paint_ok(image_of(320, 200, gif::sub_blocks(codes)));
    // The sub-blocks' terminator must not be read either.
    HandMadeGif unterminated = image_of(320, 200, gif::sub_blocks(codes));
    unterminated.image_data.pop_back();
    paint_ok(unterminated);
    expect_picture(0, 0, 320, 200, pixels, 0);
    EXPECT_TRUE(gif_reader.below_screen);
}

TEST_F(GifDecoding, nothing_after_the_end_code_is_read) {
    Bytes data = four_pixel_codes();
    data.pop_back();  // no terminator, no trailer: the file ends with the end code
    paint_ok(image_of(4, 1, data));
    const Bytes expected{1, 2, 3, 1};
    expect_picture(0, 0, 4, 1, expected, 0);
}

// Stale entries from an earlier image and a code after a clear that is not
// a root code make entries 6 and 7 point at each other; the chain that
// follows them ends the image instead of overflowing pixel_stack.
TEST_F(GifDecoding, circular_prefix_chain_ends_the_image) {
    paint_ok(image_of(4, 1,
                      code_blocks({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}})));  // entries 6 = 1,2 and 7 = 2,3
    paint_ok(image_of(40, 1, code_blocks({{4, 3}, {7, 3}, {6, 3}, {7, 3}, {6, 4}, {1, 4}, {5, 4}})));
    // 7 alone; 6 (the next free code) gives 2,3,7 and becomes 7 + 2; 7 gives
    // 2,3,2,2 and becomes 6 + 2; then 6 leads 6, 7, 6, ... and the image ends,
    // so the root 1 after it is never drawn.
    const Bytes expected{7, 2, 3, 7, 2, 3, 2, 2};
    expect_picture(0, 0, 8, 1, expected, 0);
}

struct TruncationCase {
    const char* name;
    Bytes file;
};

std::vector<TruncationCase> truncation_cases() {
    const Bytes whole = image_of(4, 1, four_pixel_codes()).bytes();
    HandMadeGif empty_block = image_of(4, 1, code_blocks({{4, 3}, {1, 3}}));
    HandMadeGif zero_size_inside = image_of(4, 1, {1, 0x0C, 0});  // clear, pixel 1, then a block of size 0
    return {
        {"file_ends_in_image_data", Bytes(whole.begin(), whole.end() - 2)},
        {"data_without_end_code", empty_block.bytes()},
        {"size_0_block_before_end_code", zero_size_inside.bytes()},
        {"file_ends_in_image_descriptor", Bytes(whole.begin(), whole.begin() + 13 + 12 + 6)},
    };
}

class GifTruncated : public PaintingTest, public ::testing::WithParamInterface<TruncationCase> {};

TEST_P(GifTruncated, stops_with_illegal_function_call) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(paint(GetParam().file), ExitStatus::Error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vornlisk: Illegal function call in next_data_byte\n");
}

INSTANTIATE_TEST_SUITE_P(DataRunsOut, GifTruncated, ::testing::ValuesIn(truncation_cases()),
                         vornlisk::testing::case_name);

// The error report is printed over the picture and waits before the program
// ends: the pixels decoded before the data ran out, mid-row, are on it.
TEST_F(GifDecoding, pixels_before_the_data_runs_out_show_under_the_error_report) {
    std::vector<std::uint8_t> picture_under_report;
    test_machine.host.at_ms(1, [&](Machine& machine) { picture_under_report = machine.display.picture; });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(paint(image_of(8, 1, code_blocks({{4, 3}, {1, 3}, {2, 3}, {3, 3}})).bytes()),
              ExitStatus::Error);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(picture_under_report.size(), 320u * 200u);
    const std::vector<std::uint8_t> first_row(picture_under_report.begin(), picture_under_report.begin() + 4);
    EXPECT_EQ(first_row, (std::vector<std::uint8_t>{1, 2, 3, 0}));
}

}  // namespace
}  // namespace vornlisk::testing
