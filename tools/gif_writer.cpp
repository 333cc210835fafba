/*
 * Turns a picture of colour indices into the bytes of a GIF87a file. gif87a_file writes the header
 * and colour table, has lzw_encode compress the pixels and sub_blocks cut up the result, then adds
 * the trailer. Within lzw_encode, LzwEncoder chooses the codes and their width while CodePacker
 * joins them into bytes. A string's code must be sent before the longer string is learned, because
 * learning may send a clear code and empty the table.
 */
#include "gif_writer.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace vornlisk::gif {

namespace {

constexpr int table_entries = 4096;
constexpr int widest_code = 12;

// The encoder's dictionary runs one entry ahead of the decoder's, which adds
// each entry only when it sees the following code; the code width follows
// the decoder's table, since that is what reads the codes.
class LzwEncoder {
public:
    // Codes below clear_code_ are the pixel values themselves, and clear_code_ + 1 ends the data.
    // A minimum size of 2 gives clear 4, end 5, first string 6 and a starting width of 3 bits.
    LzwEncoder(int min_code_size, const LzwOptions& options)
        : options_(options),
          clear_code_(1 << min_code_size),
          first_free_code_(clear_code_ + 2),
          start_width_(min_code_size + 1) {
        restart_table();
    }

    void send_clear() {
        // The clear code still goes out at the old width, since the decoder resets its own only
        // after reading it.
        bits_.put(clear_code_, width_);
        restart_table();
    }

    void send(int code) {
        bits_.put(code, width_);
        // The first code after a clear adds nothing to the decoder's table. Starting from 6 with 3
        // bits, the second code moves decoder_next_ to 7 and the third to 8, which needs 4 bits,
        // so the fourth code is sent with 4.
        if (codes_since_clear_++ > 0 && decoder_next_ < table_entries) {
            ++decoder_next_;
            if (decoder_next_ > (1 << width_) - 1 && width_ < widest_code) ++width_;
        }
    }

    // Adds string + pixel after its prefix string was sent; with a full
    // table, counts down to the deferred clear.
    void learn(int string_code, std::uint8_t pixel) {
        if (next_code_ < table_entries) {
            codes_[key(string_code, pixel)] = static_cast<std::int16_t>(next_code_++);
            if (next_code_ == table_entries && options_.codes_before_deferred_clear == 0) send_clear();
            return;
        }
        if (options_.codes_before_deferred_clear > 0 &&
            ++codes_with_full_table_ == options_.codes_before_deferred_clear)
            send_clear();
    }

    int find(int string_code, std::uint8_t pixel) const {
        const auto found = codes_.find(key(string_code, pixel));
        return found == codes_.end() ? -1 : found->second;
    }

    Bytes finish() {
        bits_.put(clear_code_ + 1, width_);
        return bits_.finish();
    }

private:
    // A code is below 4096 and a pixel takes 8 bits, so each pair has its own key within 20 bits.
    static std::uint32_t key(int string_code, std::uint8_t pixel) {
        return static_cast<std::uint32_t>(string_code) << 8 | pixel;
    }
    void restart_table() {
        codes_.clear();
        next_code_ = first_free_code_;
        decoder_next_ = first_free_code_;
        width_ = start_width_;
        codes_since_clear_ = 0;
        codes_with_full_table_ = 0;
    }

    LzwOptions options_;
    int clear_code_;
    int first_free_code_;
    int start_width_;
    CodePacker bits_;
    std::unordered_map<std::uint32_t, std::int16_t> codes_;
    int next_code_ = 0;
    int decoder_next_ = 0;
    int width_ = 0;
    int codes_since_clear_ = 0;
    int codes_with_full_table_ = 0;
};

void put_word(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

}  // namespace

// Fewer than 8 bits stay pending between calls, so a 12-bit code needs at most 19 of the 32. A
// code must fit its width, or its upper bits would mix with the next one. Codes 4, 1, 5 at 3 bits
// make 0x14C: put emits 0x4C and finish the remaining 0x01.
void CodePacker::put(int code, int width) {
    pending_ |= static_cast<std::uint32_t>(code) << pending_bits_;
    pending_bits_ += width;
    while (pending_bits_ >= 8) {
        bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
        pending_ >>= 8;
        pending_bits_ -= 8;
    }
}

Bytes CodePacker::finish() {
    if (pending_bits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
    pending_ = 0;
    pending_bits_ = 0;
    return std::exchange(bytes_, {});
}

// Extends the current string while the table knows it and sends its code when a pixel breaks it.
// With a minimum size of 2 and default options, pixels 1 1 1 1 give 4 (clear), 1, 6, 1, 5 (end),
// where 6 is the string 1 1 learned right after the first 1 was sent.
Bytes lzw_encode(std::span<const std::uint8_t> pixels, int min_code_size, const LzwOptions& options) {
    if (min_code_size < 2 || min_code_size > 8)
        throw std::invalid_argument("LZW minimum code size must be 2 to 8");
    LzwEncoder encoder(min_code_size, options);
    if (options.leading_clear) encoder.send_clear();
    if (!pixels.empty()) {
        int string_code = pixels[0];
        for (const std::uint8_t pixel : pixels.subspan(1)) {
            const int longer = encoder.find(string_code, pixel);
            if (longer >= 0) {
                string_code = longer;
                continue;
            }
            encoder.send(string_code);
            encoder.learn(string_code, pixel);
            // This holds even if learn has just cleared the table, as a single pixel is a code in
            // an empty table too.
            string_code = pixel;
        }
        encoder.send(string_code);
    }
    return encoder.finish();
}

// block_size must be 1 to 255: the size is written as one byte, and 0 would never advance. 600
// bytes become blocks of 255, 255 and 90.
Bytes sub_blocks(std::span<const std::uint8_t> data, int block_size) {
    Bytes out;
    for (std::size_t start = 0; start < data.size(); start += static_cast<std::size_t>(block_size)) {
        const std::size_t size = std::min(data.size() - start, static_cast<std::size_t>(block_size));
        out.push_back(static_cast<std::uint8_t>(size));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + size));
    }
    out.push_back(0);
    return out;
}

Bytes gif87a_file(const Picture& picture, const LzwOptions& options) {
    // Finds the smallest power of two that holds the colours: 5 colours take 3 bits, so the table
    // has 8 entries, the last 3 black.
    int table_bits = 1;
    while ((1 << table_bits) < static_cast<int>(picture.colours.size())) ++table_bits;
    if (table_bits > 8 || picture.colours.empty()) throw std::invalid_argument("2 to 256 colours");
    Bytes out{'G', 'I', 'F', '8', '7', 'a'};
    put_word(out, picture.width);
    put_word(out, picture.height);
    // The top bit announces the global colour table; the bit count less one is stored as colour
    // resolution and again as table size. 3 bits give 0xA2.
    out.push_back(static_cast<std::uint8_t>(0x80 | (table_bits - 1) << 4 | (table_bits - 1)));
    out.push_back(picture.background);
    out.push_back(0);
    for (int i = 0; i < (1 << table_bits); ++i) {
        const Rgb8 colour = i < static_cast<int>(picture.colours.size()) ? picture.colours[i] : Rgb8{};
        out.insert(out.end(), {colour.r, colour.g, colour.b});
    }
    out.push_back(0x2C);
    put_word(out, 0);
    put_word(out, 0);
    put_word(out, picture.width);
    put_word(out, picture.height);
    out.push_back(0);  // no local colour table, not interlaced
    // LZW in GIF starts at 2 bits, so a two-colour picture uses 2 although its table needs only 1.
    const int min_code_size = std::max(2, table_bits);
    out.push_back(static_cast<std::uint8_t>(min_code_size));
    const Bytes codes = lzw_encode(picture.pixels, min_code_size, options);
    const Bytes blocks = sub_blocks(codes);
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.push_back(0x3B);
    return out;
}

// Ten rows come out as 0 8, then 4, then 2 6, then 1 3 5 7 9.
std::vector<int> interlace_order(int height) {
    std::vector<int> rows;
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < height; y += step) rows.push_back(y);
    return rows;
}

}  // namespace vornlisk::gif
