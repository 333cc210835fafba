#include "assets/gif_reader.h"

#include <array>
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "platform/program_ending.h"

namespace vornlisk {

GifReader gif_reader;

namespace {

constexpr int table_entries = 4096;
constexpr int widest_code = 12;
// A larger minimum code size would start codes wider than 12 bits.
constexpr int largest_min_code_size = widest_code - 1;
constexpr int last_column = 319;
constexpr int last_row = 199;
constexpr int screen_width = 320;

constexpr std::uint8_t image_separator = 0x2C;
constexpr std::uint8_t extension_introducer = 0x21;
constexpr std::uint8_t global_colours_flag = 0x80;
constexpr std::uint8_t local_colours_flag = 0x80;
constexpr std::uint8_t interlaced_flag = 0x40;

constexpr std::uint16_t dac_read_index_port = 0x3C7;
constexpr std::uint16_t dac_write_index_port = 0x3C8;
constexpr std::uint16_t dac_data_port = 0x3C9;

// Program-wide and never cleared: only entries from first_free_code up to
// next_free_code - 1 carry meaning for the image being decoded.
std::array<std::int16_t, table_entries> prefix{};
std::array<std::int16_t, table_entries> suffix{};
std::array<std::int16_t, table_entries> pixel_stack{};
// byte_divisor[k] = 2^(8-k) for k = 1 to 8; shift_factor[k] = 2^k for k = 0 to 11.
std::array<std::int16_t, 9> byte_divisor{};
std::array<std::int32_t, widest_code> shift_factor{};

void fill_power_tables() {
    for (int i = 0; i <= 7; ++i) byte_divisor[8 - i] = static_cast<std::int16_t>(1 << i);
    for (int i = 0; i < widest_code; ++i) shift_factor[i] = std::int32_t{1} << i;
}

std::string gif_path(std::string_view name) {
    std::string path = "A:\\" + std::string(name);
    if (name.find('.') == std::string_view::npos) path += ".gif";
    return path;
}

// The reader's four refusals. The message also goes to stderr, because the
// ending returns to the text mode and so wipes it off the screen.
[[noreturn]] void refuse_file(std::string_view message) {
    write_console_note(message);
    print_text(message);
    end_program(ExitStatus::Error);
}

int read_file_byte() { return static_cast<std::uint8_t>(read_bytes(1)[0]); }

void skip_extension_block() {
    read_file_byte();  // the label
    while (const int size = read_file_byte()) read_bytes(size);
}

void read_header() {
    GifReader& r = gif_reader;
    if (read_bytes(6) != "GIF87a") refuse_file("Not a GIF87a file.");
    read_word();  // logical screen width and height: not used
    read_word();
    const int flags = read_file_byte();
    r.colour_count = static_cast<std::int16_t>(1 << ((flags & 7) + 1));
    r.has_global_colours = (flags & global_colours_flag) != 0;
    r.background_colour = static_cast<std::int16_t>(read_file_byte());
    if (read_file_byte() != 0) refuse_file("Bad screen descriptor.");
    if (r.has_global_colours) r.colour_table = read_bytes(3 * r.colour_count);
}

void skip_to_image_descriptor() {
    for (;;) {
        const int introducer = read_file_byte();
        if (introducer == image_separator) return;
        if (introducer != extension_introducer) refuse_file("Unknown extension type.");
        skip_extension_block();
    }
}

void start_lzw_fields() {
    GifReader& r = gif_reader;
    r.clear_code = static_cast<std::int16_t>(1 << r.min_code_size);
    r.end_code = static_cast<std::int16_t>(r.clear_code + 1);
    r.first_free_code = static_cast<std::int16_t>(r.clear_code + 2);
    r.next_free_code = r.first_free_code;
    r.start_code_width = static_cast<std::int16_t>(r.min_code_size + 1);
    r.code_width = r.start_code_width;
    r.start_code_mask = static_cast<std::int16_t>((1 << (r.min_code_size + 1)) - 1);
    r.code_mask = r.start_code_mask;
}

void read_image_descriptor() {
    GifReader& r = gif_reader;
    r.image_left = read_word();
    r.image_top = read_word();
    r.image_width = read_word();
    r.image_height = read_word();
    r.image_right = r.image_left + r.image_width;
    r.image_bottom = r.image_top + r.image_height;
    const int flags = read_file_byte();
    if (flags & local_colours_flag) refuse_file("Can't handle local colormaps.");
    r.interlaced = (flags & interlaced_flag) != 0;
    r.pass = 0;
    r.row_step = 8;
    r.min_code_size = static_cast<std::int16_t>(read_file_byte());
    if (r.min_code_size <= largest_min_code_size) start_lzw_fields();
    r.bits_left = 0;
    r.block_length = 0;
    r.block_position = 1;
    r.x = r.image_left;
    r.y = r.image_top;
    r.row_base = screen_width * r.y;
    r.below_screen = false;
}

void prepare_screen() {
    const GifReader& r = gif_reader;
    set_screen_mode(ScreenMode::Graphics320x200);
    if (r.has_global_colours) {
        port_out(dac_read_index_port, 0);
        port_out(dac_write_index_port, 0);
        for (const char component : r.colour_table)
            port_out(dac_data_port, static_cast<std::uint8_t>(static_cast<std::uint8_t>(component) / 4));
    }
    fill_box(0, 0, last_column, last_row, r.background_colour);
}

int next_data_byte() {
    GifReader& r = gif_reader;
    if (r.block_length < r.block_position) {
        const int size = read_file_byte();
        // The image data ran out before its end code.
        if (size == 0) run_time_error("Illegal function call");
        r.block = read_bytes(size);
        r.block_length = static_cast<std::int16_t>(size);
        r.block_position = 1;
    }
    return static_cast<std::uint8_t>(r.block[r.block_position++ - 1]);
}

// The next code, least significant bit first, running on across sub-blocks.
int read_code() {
    GifReader& r = gif_reader;
    if (r.bits_left == 0) {
        r.current_byte = static_cast<std::int16_t>(next_data_byte());
        r.bits_left = 8;
    }
    r.bit_buffer = r.current_byte / byte_divisor[r.bits_left];
    while (r.bits_left < r.code_width) {
        r.current_byte = static_cast<std::int16_t>(next_data_byte());
        r.bit_buffer |= r.current_byte * shift_factor[r.bits_left];
        r.bits_left = static_cast<std::int16_t>(r.bits_left + 8);
    }
    r.bits_left = static_cast<std::int16_t>(r.bits_left - r.code_width);
    return r.bit_buffer & r.code_mask;
}

// Where each interlace pass starts, counted from image_top, and its row step.
constexpr std::array<int, 4> pass_first_row{0, 4, 2, 1};
constexpr std::array<int, 4> pass_row_step{8, 8, 4, 2};

// An interlaced image goes on below row 199 while a later pass can still
// bring it back onto the screen: its later passes start at image_top + 1 at
// the highest.
bool later_pass_can_show(const GifReader& r) {
    return r.interlaced && r.pass < 3 && r.image_top + 1 <= last_row;
}

void advance_row() {
    GifReader& r = gif_reader;
    if (!r.interlaced) {
        ++r.y;
    } else {
        r.y += r.row_step;
        // A pass without rows is passed over at once; after pass 3 the rows
        // just go on.
        while (r.y >= r.image_bottom && r.pass < 3) {
            ++r.pass;
            r.y = r.image_top + pass_first_row[r.pass];
            r.row_step = static_cast<std::int16_t>(pass_row_step[r.pass]);
        }
    }
    r.x = r.image_left;
    r.row_base = screen_width * r.y;
    r.below_screen = r.y > last_row && !later_pass_can_show(r);
}

// Pixels off the screen are dropped but still move the position.
inline void emit_pixel(int value) {
    GifReader& r = gif_reader;
    if (static_cast<unsigned>(r.x) <= last_column && static_cast<unsigned>(r.y) <= last_row)
        write_display_byte(r.row_base + r.x, static_cast<std::uint8_t>(value & 0xFF));
    if (++r.x == r.image_right) advance_row();
}

// The code after a clear code (or the first code of data that lacks one)
// is taken as a pixel value and starts the first string.
void start_first_string(int code) {
    GifReader& r = gif_reader;
    r.code = static_cast<std::int16_t>(code);
    r.previous_code = r.code;
    r.first_pixel = r.code;
    emit_pixel(code);
}

void restart_table() {
    GifReader& r = gif_reader;
    r.next_free_code = r.first_free_code;
    r.code_width = r.start_code_width;
    r.code_mask = r.start_code_mask;
}

void add_table_entry() {
    GifReader& r = gif_reader;
    if (r.next_free_code >= table_entries) return;  // full: no entry until a clear code
    prefix[r.next_free_code] = r.previous_code;
    suffix[r.next_free_code] = r.first_pixel;
    ++r.next_free_code;
    if (r.next_free_code > r.code_mask && r.code_width < widest_code) {
        ++r.code_width;
        r.code_mask = static_cast<std::int16_t>(2 * r.code_mask + 1);
    }
}

// Emits the string of a code that is not the clear or end code. False when
// decoding must stop: a code beyond the table, or a prefix chain too long
// for pixel_stack (only damaged data, circular or stale, makes one).
bool decode_string() {
    GifReader& r = gif_reader;
    if (r.code > r.next_free_code) return false;
    r.chain_code = r.code;
    r.stack_depth = 0;
    if (r.code == r.next_free_code) {
        r.chain_code = r.previous_code;
        pixel_stack[r.stack_depth++] = r.first_pixel;
    }
    while (r.chain_code >= r.first_free_code) {
        if (r.stack_depth == table_entries) return false;
        pixel_stack[r.stack_depth++] = suffix[r.chain_code];
        r.chain_code = prefix[r.chain_code];
    }
    r.first_pixel = r.chain_code;
    emit_pixel(r.first_pixel);
    while (r.stack_depth > 0) emit_pixel(pixel_stack[--r.stack_depth]);
    add_table_entry();
    r.previous_code = r.code;
    return true;
}

void decode_image() {
    GifReader& r = gif_reader;
    // Codes wider than 12 bits are beyond the tables; and rows of width 0 or
    // less would never end. Either image ends before its first code.
    if (r.min_code_size > largest_min_code_size || r.image_width <= 0) return;
    bool string_started = false;
    for (;;) {
        r.code = static_cast<std::int16_t>(read_code());
        if (r.code == r.end_code) return;
        if (r.code == r.clear_code) {
            restart_table();
            start_first_string(read_code());
            string_started = true;
        } else if (!string_started) {
            // Data that does not begin with a clear code decodes as if it did.
            start_first_string(r.code);
            string_started = true;
        } else if (!decode_string()) {
            return;
        }
        if (r.code == r.end_code || r.below_screen) return;
    }
}

}  // namespace

void paint_gif_file(std::string_view name) {
    fill_power_tables();
    open_binary(gif_path(name));
    read_header();
    skip_to_image_descriptor();
    read_image_descriptor();
    prepare_screen();
    decode_image();
}

}  // namespace vornlisk
