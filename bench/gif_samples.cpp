/*
 * Produces GIF files as byte vectors together with the size of their first image. Bundled files
 * are read from the source tree and parsed just far enough to reach the first image descriptor.
 * The others start as seeded noise, are reduced to palette indices and go row by row through
 * giflib, whose write callback appends to a vector. The name list and the sample list walk the
 * same two tables in the same order, so their positions agree. All samples are built together on
 * first request, and a failure in one throws.
 */
#include "gif_samples.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "gif_writer.h"

namespace vornlisk::bench {

namespace {

constexpr int full_screen_width = 320;
constexpr int full_screen_height = 200;

constexpr std::array<const char*, 6> bundled_names{"Spell1", "Spell2",   "Spell3",
                                                   "Spell4", "Kaldren2", "Bryx2"};

struct MadeSample {
    const char* name;
    int width;
    int height;
    // Must lie in 1 to 8: levels are shifted right by 8 - colour_bits, and at 0 the palette ramp
    // would divide by zero.
    int colour_bits;
    bool interlaced;
};

// A full screen of many colours, the same interlaced, few colours (the
// smallest LZW code size), and a strip whose first 320 columns only lie on
// the screen.
constexpr std::array<MadeSample, 4> made_samples{{
    {"photo_320x200", full_screen_width, full_screen_height, 8, false},
    {"photo_320x200_interlaced", full_screen_width, full_screen_height, 8, true},
    {"four_colours_320x200", full_screen_width, full_screen_height, 2, false},
    {"wide_4096x64", 4096, 64, 8, false},
}};

// Random levels 0 to 255 at the corners of square cells, blended bilinearly.
class ValueNoise {
public:
    // A pixel needs the corner to its right and the one below, hence the + 2: at width 320 and
    // cell 9, x = 319 lies in column 35 and reads column 36, the last of 37. columns_ must stay
    // declared before levels_, whose size uses it.
    ValueNoise(int width, int height, int cell, std::minstd_rand& random)
        : cell_(cell),
          columns_(width / cell + 2),
          levels_(static_cast<std::size_t>(columns_ * (height / cell + 2))) {
        for (int& level : levels_) level = static_cast<int>(random() % 256);
    }

    int at(int x, int y) const {
        const int gx = x / cell_, gy = y / cell_, fx = x % cell_, fy = y % cell_;
        const auto level = [&](int cx, int cy) {
            return levels_[static_cast<std::size_t>(cy * columns_ + cx)];
        };
        // Each corner weighs more the nearer it is. With cell 40, fx = 10 and levels 100 and 200,
        // top is 100 * 30 + 200 * 10 = 5000; at fy = 0 the result is 5000 * 40 / 1600 = 125.
        const int top = level(gx, gy) * (cell_ - fx) + level(gx + 1, gy) * fx;
        const int bottom = level(gx, gy + 1) * (cell_ - fx) + level(gx + 1, gy + 1) * fx;
        return (top * (cell_ - fy) + bottom * fy) / (cell_ * cell_);
    }

private:
    int cell_;
    int columns_;
    std::vector<int> levels_;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    int colour_bits = 8;
    // Row by row without padding, so row y starts at y * width; each value is below 2^colour_bits.
    std::vector<GifByteType> pixels;
};

// Two octaves of smooth noise and a little grain: the many slowly changing
// colours of a photograph, reduced to 2^colour_bits palette indices.
IndexedImage photo_like_image(int width, int height, int colour_bits) {
    // Seeded by size alone, so the three 320x200 samples share one picture and differ only in row
    // order or colour count. The order of draws (coarse, fine, then grain per pixel) is part of
    // the result: changing it changes the bytes.
    std::minstd_rand random(static_cast<std::uint32_t>(width * 31 + height));
    const ValueNoise coarse(width, height, 40, random);
    const ValueNoise fine(width, height, 9, random);
    IndexedImage image{width, height, colour_bits, {}};
    image.pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int grain = static_cast<int>(random() % 7) - 3;
            // Coarse 200, fine 100 and grain 3 give 700 / 4 + 3 = 178; with 2 colour bits that
            // becomes index 178 >> 6 = 2. The clamp keeps grain from leaving the byte range.
            const int level = std::clamp((3 * coarse.at(x, y) + fine.at(x, y)) / 4 + grain, 0, 255);
            image.pixels.push_back(static_cast<GifByteType>(level >> (8 - colour_bits)));
        }
    }
    return image;
}

// The rows in the order a file holds them: the four passes when interlaced.
std::vector<int> row_order(int height, bool interlaced) {
    if (interlaced) return gif::interlace_order(height);
    std::vector<int> rows;
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
}

// giflib's write callback. UserData is the vector given to EGifOpen; returning less than length
// would tell giflib that the write failed.
int append_output(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

void check(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("giflib could not write a sample: ") + step);
}

// A GIF87a file at (0, 0) with a smooth grey-to-colour ramp as its palette.
std::vector<std::uint8_t> encode_with_giflib(const IndexedImage& image, bool interlaced) {
    std::vector<GifColorType> colours(1u << image.colour_bits);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Spreads the levels over 0 to 255 with both ends reached: four colours get 0, 85, 170 and
        // 255.
        const auto level = static_cast<GifByteType>(i * 255 / (colours.size() - 1));
        colours[i] = {level, static_cast<GifByteType>(255 - level / 2), static_cast<GifByteType>(level / 3)};
    }
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append_output, &error);
    check(gif != nullptr, "open");
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    check(EGifPutScreenDesc(gif, image.width, image.height, image.colour_bits, 0, map) == GIF_OK, "screen");
    // giflib keeps its own copy of the map from the screen descriptor on, so this one can go.
    GifFreeMapObject(map);
    check(EGifPutImageDesc(gif, 0, 0, image.width, image.height, interlaced, nullptr) == GIF_OK, "image");
    // giflib only records the interlaced flag and does not reorder rows, so they must arrive in
    // file order.
    for (const int y : row_order(image.height, interlaced)) {
        auto* row =
            const_cast<GifByteType*>(image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width);
        check(EGifPutLine(gif, row, image.width) == GIF_OK, "line");
    }
    // Closing writes the trailer byte, so out is complete only after this call.
    check(EGifCloseFile(gif, &error) == GIF_OK, "close");
    check(std::equal(out.begin(), out.begin() + 6, "GIF87a"), "version");
    return out;
}

GifSample made_sample(const MadeSample& made) {
    const IndexedImage image = photo_like_image(made.width, made.height, made.colour_bits);
    return {made.name, encode_with_giflib(image, made.interlaced), image.width, image.height};
}

// Reads a little-endian word: bytes 0x40, 0x01 give 64 + 256 = 320. at() throws when the file ends
// too early.
int word_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8;
}

// The size of the first image: after the global colour table and any
// extension blocks.
GifSample bundled_sample(const std::string& name) {
    const std::string path = std::string(VORNLISK_SOURCE_DIR) + "/drive_a/" + name + ".gif";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    GifSample sample{name, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), 0, 0, true};
    const std::vector<std::uint8_t>& bytes = sample.bytes;
    // The 6-byte signature and 7-byte screen descriptor come first. If bit 7 of byte 10 is set, a
    // colour table of 3 * 2^(n + 1) bytes follows, n being the low three bits: n = 7 adds 768,
    // giving 781.
    std::size_t at = 13;
    if (bytes.at(10) & 0x80) at += 3u << ((bytes.at(10) & 7) + 1);
    while (bytes.at(at) == 0x21) {
        // Skips the introducer and label, then length-prefixed sub-blocks up to the zero length
        // that ends them.
        at += 2;
        while (const std::uint8_t size = bytes.at(at)) at += size + 1u;
        ++at;
    }
    if (bytes.at(at) != 0x2C) throw std::runtime_error(path + " has no image descriptor");
    sample.width = word_at(bytes, at + 5);
    sample.height = word_at(bytes, at + 7);
    return sample;
}

std::vector<GifSample> make_samples() {
    std::vector<GifSample> samples;
    for (const char* name : bundled_names) samples.push_back(bundled_sample(name));
    for (const MadeSample& made : made_samples) samples.push_back(made_sample(made));
    return samples;
}

}  // namespace

// Built from the tables alone, so listing names reads no file and encodes nothing.
const std::vector<std::string>& gif_sample_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all(bundled_names.begin(), bundled_names.end());
        for (const MadeSample& made : made_samples) all.emplace_back(made.name);
        return all;
    }();
    return names;
}

const std::vector<GifSample>& gif_samples() {
    static const std::vector<GifSample> samples = make_samples();
    return samples;
}

// Asking for one sample builds all of them. The reference stays valid because the static vector is
// never changed; an unknown name throws.
const GifSample& gif_sample(const std::string& name) {
    const auto& samples = gif_samples();
    const auto found = std::ranges::find(samples, name, &GifSample::name);
    if (found == samples.end()) throw std::runtime_error("no GIF sample " + name);
    return *found;
}

}  // namespace vornlisk::bench
