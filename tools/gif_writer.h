#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A small GIF87a writer of our own: the sprite tool makes the bundled files
// with it, and the tests make the streams that giflib cannot write.
namespace vornlisk::gif {

using Bytes = std::vector<std::uint8_t>;

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
};

// Codes of any width, packed least significant bit first.
class CodePacker {
public:
    void put(int code, int width);
    Bytes finish();  // the last byte padded with zero bits

private:
    Bytes bytes_;
    std::uint32_t pending_ = 0;
    int pending_bits_ = 0;
};

struct LzwOptions {
    bool leading_clear = true;
    // Codes sent with a full table before the clear code that empties it:
    // 0 clears at once, as most encoders do; a negative count never clears.
    int codes_before_deferred_clear = 0;
};

// The LZW codes of the pixels, least significant bit first, not yet cut into
// sub-blocks. Pixels must lie below 2^min_code_size.
Bytes lzw_encode(std::span<const std::uint8_t> pixels, int min_code_size, const LzwOptions& options = {});

// The data cut into sub-blocks of block_size bytes (the last one shorter),
// followed by the zero-size block.
Bytes sub_blocks(std::span<const std::uint8_t> data, int block_size = 255);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb8> colours;  // 2 to 256 entries; padded to a power of two
    std::uint8_t background = 0;
    std::vector<std::uint8_t> pixels;  // width x height, row by row
};

// A whole file: global colour table, one image at (0, 0), no extensions.
Bytes gif87a_file(const Picture& picture, const LzwOptions& options = {});

// The rows of an interlaced image in the order its file holds them: the
// four passes.
std::vector<int> interlace_order(int height);

}  // namespace vornlisk::gif
