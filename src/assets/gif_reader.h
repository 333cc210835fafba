#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vornlisk {

// Paints the GIF87a file A:\name(.gif) onto the 320x200 screen. The file
// stays open; the caller closes it. A file that fails a header test ends the
// program with a one-line message.
void paint_gif_file(std::string_view name);

// The reader's state: one program-wide record, set afresh at every image.
struct GifReader {
    std::int16_t colour_count = 0;
    bool has_global_colours = false;
    std::int16_t background_colour = 0;
    std::string colour_table;

    std::int16_t image_left = 0;
    std::int16_t image_top = 0;
    std::int16_t image_width = 0;
    std::int16_t image_height = 0;
    // 32-bit sums, so that an image near the far end of the 16-bit range
    // still ends its rows after image_width pixels.
    std::int32_t image_right = 0;
    std::int32_t image_bottom = 0;
    bool interlaced = false;
    std::int16_t pass = 0;
    std::int16_t row_step = 8;

    std::int16_t min_code_size = 0;
    std::int16_t clear_code = 0;
    std::int16_t end_code = 0;
    std::int16_t first_free_code = 0;
    std::int16_t next_free_code = 0;
    std::int16_t start_code_width = 0;
    std::int16_t code_width = 0;
    std::int16_t start_code_mask = 0;
    std::int16_t code_mask = 0;

    std::int16_t bits_left = 0;
    std::int16_t current_byte = 0;
    std::int32_t bit_buffer = 0;
    std::string block;
    std::int16_t block_length = 0;
    std::int16_t block_position = 1;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t row_base = 0;
    bool below_screen = false;

    std::int16_t code = 0;
    std::int16_t previous_code = 0;
    std::int16_t first_pixel = 0;
    std::int16_t chain_code = 0;
    std::int16_t stack_depth = 0;
};

extern GifReader gif_reader;

}  // namespace vornlisk
