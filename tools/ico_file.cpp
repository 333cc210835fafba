/*
 * Packs finished PNG files into one icon file without decoding them. ico_file checks each
 * picture's first bytes, takes width and height from fixed places in its header and writes a
 * directory entry, adding up offsets as it goes. The pictures follow in the same order, which is
 * what makes those offsets true.
 */
#include "ico_file.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vornlisk::icon {

namespace {

constexpr std::array<std::uint8_t, 16> png_start{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};

// PNG stores numbers with the highest byte first, the reverse of the icon file. The casts keep a
// byte of 0x80 or more from being shifted into the sign of an int.
std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void put_little_endian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The directory's width and height byte: 0 stands for 256.
std::uint8_t size_byte(std::uint32_t size) {
    if (size == 0 || size > 256) throw std::invalid_argument("an icon's picture is 1 to 256 pixels across");
    return static_cast<std::uint8_t>(size == 256 ? 0 : size);
}

}  // namespace

Bytes ico_file(const std::vector<Bytes>& pngs) {
    constexpr std::uint32_t header_bytes = 6, entry_bytes = 16;
    Bytes out;
    put_little_endian(out, 0, 2);  // reserved
    put_little_endian(out, 1, 2);  // an icon, not a cursor
    put_little_endian(out, static_cast<std::uint32_t>(pngs.size()), 2);
    // The first picture starts right after the whole directory: with two pictures, at 6 + 2 * 16 =
    // 38. No pictures leave just the 6-byte header.
    std::uint32_t offset = header_bytes + entry_bytes * static_cast<std::uint32_t>(pngs.size());
    for (const Bytes& png : pngs) {
        // The 16 fixed bytes are followed by width at 16 and height at 20, so 24 bytes must be
        // there before either is read.
        if (png.size() < 24 || !std::equal(png_start.begin(), png_start.end(), png.begin()))
            throw std::invalid_argument("an icon's picture is not a PNG file");
        out.push_back(size_byte(big_endian(png, 16)));
        out.push_back(size_byte(big_endian(png, 20)));
        out.push_back(0);               // no palette
        out.push_back(0);               // reserved
        put_little_endian(out, 1, 2);   // colour planes
        put_little_endian(out, 32, 2);  // bits per pixel
        put_little_endian(out, static_cast<std::uint32_t>(png.size()), 4);
        put_little_endian(out, offset, 4);
        offset += static_cast<std::uint32_t>(png.size());
    }
    for (const Bytes& png : pngs) out.insert(out.end(), png.begin(), png.end());
    return out;
}

}  // namespace vornlisk::icon
