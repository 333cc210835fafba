#include "assets/gif_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "data/records.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "platform/program_ending.h"

namespace vornlisk {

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
// The length of each entry's string, 0 where its prefix chain is not known
// to end at a root within this image's entries (damaged data); 1 for the
// codes below first_free_code. Where the length is known, string_first holds
// the code at the chain's end (the string's first pixel) and, for strings of
// up to short_string_length pixels, short_strings the pixels themselves.
constexpr int short_string_length = 8;
using ShortString = std::array<char8_t, short_string_length>;
std::array<std::int16_t, table_entries> string_length{};
std::array<std::int16_t, table_entries> string_first{};
std::array<ShortString, table_entries> short_strings{};
std::string gif_path(std::string_view name) {
    std::string path = "A:\\" + std::string(name);
    if (name.find('.') == std::string_view::npos) path += ".gif";
    return path;
}

// The reader's four refusals. The message also goes to stderr, because the
// ending returns to the text mode and so wipes it off the screen; there it
// follows the file that was read.
[[noreturn]] void refuse_file(std::string_view message) {
    const std::string location = open_file_location();
    write_console_note(location.empty() ? std::string(message) : location + ": " + std::string(message));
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
    r.colour_table = r.has_global_colours ? read_bytes(3 * r.colour_count) : std::string();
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

// Where each interlace pass starts, counted from image_top, and its row step.
constexpr std::array<int, 4> pass_first_row{0, 4, 2, 1};
constexpr std::array<int, 4> pass_row_step{8, 8, 4, 2};

// Decodes the image with the record's changing fields held in a local
// object, so that they stay in registers around the calls to the screen;
// the record gets them back when the image ends.
class ImageDecoder {
public:
    explicit ImageDecoder(const GifReader& r)
        : image_left(r.image_left),
          image_top(r.image_top),
          image_right(r.image_right),
          image_bottom(r.image_bottom),
          interlaced(r.interlaced),
          clear_code(r.clear_code),
          end_code(r.end_code),
          first_free_code(r.first_free_code),
          start_code_width(r.start_code_width),
          start_code_mask(r.start_code_mask),
          pass(r.pass),
          row_step(r.row_step),
          next_free_code(r.next_free_code),
          code_width(r.code_width),
          code_mask(r.code_mask),
          bits_left(r.bits_left),
          block_length(r.block_length),
          block_position(r.block_position),
          x(r.x),
          y(r.y),
          row_base(r.row_base),
          below_screen(r.below_screen),
          written_to(r.x) {
        find_visible_columns();
    }

    void run();
    void store(GifReader& r) const;

private:
    [[gnu::always_inline]] inline int next_data_byte();
    [[gnu::always_inline]] inline int read_code();
    void advance_row();
    void write_out_row();
    [[gnu::always_inline]] inline void emit_pixels(const std::int16_t* values, int count);
    [[gnu::always_inline]] inline void emit_pixel(int value);
    void find_visible_columns();
    void start_first_string(int first_code);
    void decode_codes();
    void restart_table();
    [[gnu::always_inline]] inline void add_table_entry();
    [[gnu::always_inline]] inline bool decode_string();
    bool decode_string_by_stack();

    const std::int32_t image_left;
    const std::int32_t image_top;
    const std::int32_t image_right;
    const std::int32_t image_bottom;
    const bool interlaced;
    const int clear_code;
    const int end_code;
    const int first_free_code;
    const int start_code_width;
    const int start_code_mask;
    int pass;
    int row_step;
    int next_free_code;
    int code_width;
    int code_mask;
    int bits_left;
    int current_byte = 0;
    std::int32_t bit_buffer = 0;
    std::array<std::uint8_t, 255> block{};
    int block_length;
    int block_position;
    std::int32_t x;
    std::int32_t y;
    std::int32_t row_base;
    bool below_screen;
    // The current row's pixels gather here and go to the screen in one run
    // at the row's end, before every file read and when decoding stops.
    // Held as char8_t: unlike stores of unsigned char, its stores cannot
    // alias the decoder's other fields, which so stay in registers.
    // A short string goes in as all short_string_length bytes of its
    // entry, up to 7 past its end; the pixels that follow overwrite those.
    std::array<char8_t, screen_width + short_string_length> row_pixels{};
    std::int32_t written_to;
    int visible_begin = 0;
    int visible_end = 0;
    int code = 0;
    int previous_code = 0;
    int first_pixel = 0;
    int chain_code = 0;
    int stack_depth = 0;
};

void ImageDecoder::store(GifReader& r) const {
    r.pass = static_cast<std::int16_t>(pass);
    r.row_step = static_cast<std::int16_t>(row_step);
    r.next_free_code = static_cast<std::int16_t>(next_free_code);
    r.code_width = static_cast<std::int16_t>(code_width);
    r.code_mask = static_cast<std::int16_t>(code_mask);
    r.bits_left = static_cast<std::int16_t>(bits_left);
    r.current_byte = static_cast<std::int16_t>(current_byte);
    r.bit_buffer = bit_buffer;
    r.block.assign(block.begin(), block.begin() + block_length);
    r.block_length = static_cast<std::int16_t>(block_length);
    r.block_position = static_cast<std::int16_t>(block_position);
    r.x = x;
    r.y = y;
    r.row_base = row_base;
    r.below_screen = below_screen;
    r.code = static_cast<std::int16_t>(code);
    r.previous_code = static_cast<std::int16_t>(previous_code);
    r.first_pixel = static_cast<std::int16_t>(first_pixel);
    r.chain_code = static_cast<std::int16_t>(chain_code);
    r.stack_depth = static_cast<std::int16_t>(stack_depth);
}

int ImageDecoder::next_data_byte() {
    if (block_length < block_position) {
        write_out_row();
        const int size = read_file_byte();
        // The image data ran out before its end code.
        if (size == 0) run_time_error("Illegal function call");
        const std::string bytes = read_bytes(size);
        std::memcpy(block.data(), bytes.data(), bytes.size());
        block_length = size;
        block_position = 1;
    }
    return block[static_cast<std::size_t>(block_position++ - 1)];
}

// The next code, least significant bit first, running on across sub-blocks.
// The bit reader works in locals, which the compiler keeps in registers.
int ImageDecoder::read_code() {
    int bits = bits_left;
    int byte = current_byte;
    if (bits == 0) {
        byte = next_data_byte();
        bits = 8;
    }
    // The byte's untaken high bits move down to bit 0; each further byte
    // goes just above the bits gathered so far.
    std::int32_t gathered = byte >> (8 - bits);
    while (bits < code_width) {
        byte = next_data_byte();
        gathered |= byte << bits;
        bits += 8;
    }
    bits_left = bits - code_width;
    current_byte = byte;
    bit_buffer = gathered;
    return gathered & code_mask;
}

// Stores the row's pixels gathered since the last store, those on the screen.
void ImageDecoder::write_out_row() {
    const std::int32_t from = std::max(written_to, std::int32_t{visible_begin});
    const std::int32_t to = std::min(x, std::int32_t{visible_end});
    if (from < to)
        write_display_bytes(row_base + from, reinterpret_cast<const std::uint8_t*>(row_pixels.data()) + from,
                            to - from);
    written_to = x;
}

void ImageDecoder::advance_row() {
    write_out_row();
    if (!interlaced) {
        ++y;
    } else {
        y += row_step;
        // A pass without rows is passed over at once; after pass 3 the rows
        // just go on.
        while (y >= image_bottom && pass < 3) {
            ++pass;
            y = image_top + pass_first_row[pass];
            row_step = pass_row_step[pass];
        }
    }
    x = image_left;
    written_to = x;
    row_base = screen_width * y;
    find_visible_columns();
    // An interlaced image goes on below row 199 while a later pass can still
    // bring it back onto the screen: they start at image_top + 1 at the highest.
    const bool later_pass_can_show = interlaced && pass < 3 && image_top + 1 <= last_row;
    below_screen = y > last_row && !later_pass_can_show;
}

// Emits count pixels, taken from values[count - 1] down to values[0], row
// piece by row piece. Pixels off the screen are dropped but still move the
// position.
void ImageDecoder::emit_pixels(const std::int16_t* values, int count) {
    // Most strings lie wholly on the screen and end before the row does.
    if (x >= visible_begin && x + count <= visible_end && x + count < image_right) {
        char8_t* into = row_pixels.data() + x;
        for (int k = 0; k < count; ++k) into[k] = static_cast<char8_t>(values[count - 1 - k] & 0xFF);
        x += count;
        return;
    }
    while (count > 0) {
        const int column = x;
        const int piece = std::min(count, image_right - column);
        const int first_column = std::max(column, visible_begin);
        const int end_column = std::min(column + piece, visible_end);
        const std::int16_t* value = values + (count - 1) - (first_column - column);
        for (int c = first_column; c < end_column; ++c, --value)
            row_pixels[static_cast<std::size_t>(c)] = static_cast<char8_t>(*value & 0xFF);
        x = column + piece;
        count -= piece;
        if (x == image_right) advance_row();
    }
}

void ImageDecoder::emit_pixel(int value) {
    if (x >= visible_begin && x < visible_end)
        row_pixels[static_cast<std::size_t>(x)] = static_cast<char8_t>(value & 0xFF);
    if (++x == image_right) advance_row();
}

// The columns of the current row that lie on the screen: none when the row
// is off the screen.
void ImageDecoder::find_visible_columns() {
    const bool row_on_screen = static_cast<unsigned>(y) <= last_row;
    visible_begin = row_on_screen ? 0 : 1;
    visible_end = row_on_screen ? last_column + 1 : 0;
}

// The code after a clear code (or the first code of data that lacks one)
// is taken as a pixel value and starts the first string.
void ImageDecoder::start_first_string(int first_code) {
    code = first_code;
    previous_code = code;
    first_pixel = code;
    emit_pixel(code);
}

void ImageDecoder::restart_table() {
    next_free_code = first_free_code;
    code_width = start_code_width;
    code_mask = start_code_mask;
}

void ImageDecoder::add_table_entry() {
    if (next_free_code >= table_entries) return;  // full: no entry until a clear code
    prefix[next_free_code] = static_cast<std::int16_t>(previous_code);
    suffix[next_free_code] = static_cast<std::int16_t>(first_pixel);
    const int previous_length = previous_code < next_free_code ? string_length[previous_code] : 0;
    string_length[next_free_code] = static_cast<std::int16_t>(previous_length > 0 ? previous_length + 1 : 0);
    string_first[next_free_code] = string_first[previous_code];
    // Kept only while the string is short; the byte set beyond that is unused.
    ShortString& pixels = short_strings[next_free_code];
    pixels = short_strings[previous_code];
    pixels[static_cast<std::size_t>(previous_length % short_string_length)] =
        static_cast<char8_t>(first_pixel & 0xFF);
    ++next_free_code;
    if (next_free_code > code_mask && code_width < widest_code) {
        ++code_width;
        code_mask = 2 * code_mask + 1;
    }
}

// Emits the string of a code that is not the clear or end code. False when
// decoding must stop: a code beyond the table, or a prefix chain too long
// for pixel_stack (only damaged data, circular or stale, makes one).
bool ImageDecoder::decode_string() {
    if (code > next_free_code) return false;
    // A known string that ends inside the row: a short one on the screen
    // goes out whole, a longer one from its last pixel back along the chain;
    // one wholly right of the screen or on a row off it only moves on.
    const int length = code < next_free_code ? string_length[code] : 0;
    if (length > 0 && x + length < image_right) {
        if (x >= visible_begin && x + length <= visible_end) {
            char8_t* into = row_pixels.data() + x;
            if (length <= short_string_length) {
                std::copy_n(short_strings[code].data(), short_string_length, into);
            } else {
                int chain = code;
                for (int k = length - 1; k > 0; --k) {
                    into[k] = static_cast<char8_t>(suffix[chain] & 0xFF);
                    chain = prefix[chain];
                }
                into[0] = static_cast<char8_t>(chain & 0xFF);
            }
        } else if (x < visible_end) {
            return decode_string_by_stack();
        }
        x += length;
        chain_code = string_first[code];
        first_pixel = chain_code;
        add_table_entry();
        previous_code = code;
        return true;
    }
    return decode_string_by_stack();
}

// Any string, through pixel_stack; emit_pixels cuts it at row ends and the
// screen's edges.
bool ImageDecoder::decode_string_by_stack() {
    int chain = code;
    int depth = 0;
    if (code == next_free_code) {
        chain = previous_code;
        pixel_stack[depth++] = static_cast<std::int16_t>(first_pixel);
    }
    // One place stays free for the first pixel, which goes out first.
    while (chain >= first_free_code) {
        if (depth == table_entries - 1) {
            chain_code = chain;
            stack_depth = depth;
            return false;
        }
        pixel_stack[depth++] = suffix[chain];
        chain = prefix[chain];
    }
    chain_code = chain;
    first_pixel = chain;
    pixel_stack[depth++] = static_cast<std::int16_t>(first_pixel);
    emit_pixels(pixel_stack.data(), depth);
    stack_depth = 0;
    add_table_entry();
    previous_code = code;
    return true;
}

void ImageDecoder::run() {
    decode_codes();
    write_out_row();
}

void ImageDecoder::decode_codes() {
    bool string_started = false;
    for (;;) {
        code = read_code();
        if (code == end_code) return;
        if (code == clear_code) {
            restart_table();
            start_first_string(read_code());
            string_started = true;
        } else if (!string_started) {
            // Data that does not begin with a clear code decodes as if it did.
            start_first_string(code);
            string_started = true;
        } else if (!decode_string()) {
            return;
        }
        if (code == end_code || below_screen) return;
    }
}

// The codes below first_free_code stand for their own single pixel.
void start_string_tables(int first_free_code) {
    for (int code = 0; code < first_free_code; ++code) {
        string_length[code] = 1;
        string_first[code] = static_cast<std::int16_t>(code);
        short_strings[code][0] = static_cast<char8_t>(code & 0xFF);
    }
}

void decode_image() {
    // Codes wider than 12 bits are beyond the tables; and rows of width 0 or
    // less would never end. Either image ends before its first code.
    if (gif_reader.min_code_size > largest_min_code_size || gif_reader.image_width <= 0) return;
    start_string_tables(gif_reader.first_free_code);
    ImageDecoder decoder(gif_reader);
    decoder.run();
    decoder.store(gif_reader);
}

}  // namespace

void paint_gif_file(std::string_view name) {
    open_binary(gif_path(name));
    read_header();
    skip_to_image_descriptor();
    read_image_descriptor();
    prepare_screen();
    decode_image();
}

}  // namespace vornlisk
