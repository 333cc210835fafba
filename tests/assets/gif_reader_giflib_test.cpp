/*
 * Has giflib write generated pixels to a file, then gives that same file to giflib's decoder and
 * to our reader, and requires the picture and the palette to agree. The expectation is taken from
 * giflib's decoding, not from the generated pixels. Pixels and colours come from a generator with
 * fixed seeds, so each run builds the same cases. A last test goes the other way: our writer makes
 * the stream and giflib has to recover its pixels.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "assets/gif_test_support.h"
#include "platform/palettes.h"
#include "support/case_name.h"

// Our reader against giflib: giflib writes each file and decodes it, and
// every pixel and colour register we paint must match its decoding.
namespace vornlisk::testing {
namespace {

enum class Pattern { Noise, Runs };

// The cases below fill this by position, size before place: 2, 61, 40, 3, 2 is a 4-colour image of
// 61 by 40 pixels at (3, 2). Reordering the integer fields would still compile and silently change
// every case.
struct GiflibCase {
    const char* name;
    int colour_bits;  // the LZW minimum code size is this, but at least 2
    int width;
    int height;
    int left;
    int top;
    bool interlaced;
    Pattern pattern;
};

// The arithmetic wraps at 32 bits. The lowest bits of such a generator repeat after very few steps
// (bit 0 merely alternates), so next() drops eight of them; the 24 left are just enough for the
// three colour bytes cut from one number below.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    std::uint32_t state_;
};

// Noise leaves little to compress and fills the table quickly; runs make
// long strings and codes that refer to the entry being made.
std::vector<GifByteType> make_pixels(const GiflibCase& c) {
    // The seed depends on the size alone, so the two 400 by 260 noise cases hold the same pixels
    // and differ only in being interlaced.
    Lcg random(static_cast<std::uint32_t>(c.width * 7919 + c.height));
    const std::uint32_t colours = 1u << c.colour_bits;
    std::vector<GifByteType> pixels(static_cast<std::size_t>(c.width * c.height));
    GifByteType run_value = 0;
    for (GifByteType& p : pixels) {
        if (c.pattern == Pattern::Noise) {
            p = static_cast<GifByteType>(random.next() % colours);
        } else {
            // A new value is drawn for about one pixel in nine, and runs carry on from one row
            // into the next. Pixels before the first draw are 0.
            if (random.next() % 9 == 0) run_value = static_cast<GifByteType>(random.next() % colours);
            p = run_value;
        }
    }
    return pixels;
}

void write_with_giflib(const std::string& path, const GiflibCase& c, std::vector<GifByteType> pixels) {
    Lcg random(static_cast<std::uint32_t>(c.colour_bits));
    // GifMakeMapObject accepts only a power of two as the number of colours, which the shift
    // guarantees.
    std::vector<GifColorType> colours(1u << c.colour_bits);
    for (GifColorType& colour : colours) {
        const std::uint32_t rgb = random.next();
        colour = {static_cast<GifByteType>(rgb), static_cast<GifByteType>(rgb >> 8),
                  static_cast<GifByteType>(rgb >> 16)};
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    // The last colour, never 0: with 2 colour bits it is 3, so a background wrongly left at 0
    // shows up.
    const int background = static_cast<int>(colours.size()) - 1;
    // The logical screen reaches exactly to the image's far corner, so it may exceed 320 by 200:
    // left 290 and width 64 make it 354 wide.
    ASSERT_EQ(EGifPutScreenDesc(gif, c.left + c.width, c.top + c.height, c.colour_bits, background, map),
              GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, c.left, c.top, c.width, c.height, c.interlaced, nullptr), GIF_OK);
    std::vector<int> rows(static_cast<std::size_t>(c.height));
    std::iota(rows.begin(), rows.end(), 0);
    // giflib stores lines in the order they are handed over and does not interlace them itself.
    // The rows must therefore come pass by pass; for a height of 3 that is 0, 2, 1.
    if (c.interlaced) rows = interlace_order(c.height);
    for (const int y : rows)
        ASSERT_EQ(EGifPutLine(gif, pixels.data() + static_cast<std::ptrdiff_t>(y) * c.width, c.width),
                  GIF_OK);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK) << GifErrorString(error);
    GifFreeMapObject(map);
}

struct GiflibPicture {
    int left = 0, top = 0, width = 0, height = 0;
    std::uint8_t background = 0;
    std::vector<std::uint8_t> raster;  // rows in picture order, interlace undone
    std::vector<Rgb> registers;        // the colour table on the DAC's 0 to 63 scale
};

GiflibPicture decode_with_giflib(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    GiflibPicture picture;
    // ASSERT_NE cannot be used in a function that returns a value, so a failed open is recorded
    // here and an empty picture returned.
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (!gif) return picture;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    const SavedImage& image = gif->SavedImages[0];
    picture.left = image.ImageDesc.Left;
    picture.top = image.ImageDesc.Top;
    picture.width = image.ImageDesc.Width;
    picture.height = image.ImageDesc.Height;
    picture.background = static_cast<std::uint8_t>(gif->SBackGroundColor);
    // Copied out because DGifCloseFile frees the saved image along with the colour map.
    picture.raster.assign(image.RasterBits, image.RasterBits + picture.width * picture.height);
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        // Dividing by 4 rounds down from 8 bits to 6: 255 becomes 63, and 3 becomes 0.
        picture.registers.push_back(Rgb{static_cast<std::uint8_t>(c.Red / 4),
                                        static_cast<std::uint8_t>(c.Green / 4),
                                        static_cast<std::uint8_t>(c.Blue / 4)});
    }
    DGifCloseFile(gif, &error);
    return picture;
}

Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class GiflibDifferential : public PaintingTest, public ::testing::WithParamInterface<GiflibCase> {};

TEST_P(GiflibDifferential, paints_every_pixel_and_colour_as_giflib_decodes_them) {
    const GiflibCase& c = GetParam();
    const std::string path = (drive.path() / "GIFLIB.GIF").string();
    write_with_giflib(path, c, make_pixels(c));
    const Bytes file = file_bytes(path);
    // Checks that giflib chose the older signature, so that this is the format under test.
    ASSERT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    const GiflibPicture expected = decode_with_giflib(path);

    EXPECT_EQ(paint(file, "giflib"), std::nullopt);
    expect_picture(expected.left, expected.top, expected.width, expected.height, expected.raster,
                   expected.background);
    const Palette& registers = test_machine.machine.display.palette;
    for (std::size_t i = 0; i < 256; ++i) {
        // Registers past the file's colour table must keep the default palette: with 2 colour
        // bits, 0 to 3 come from the file and 4 to 255 from the defaults.
        const Rgb want = i < expected.registers.size() ? expected.registers[i] : vga_default_256_colours[i];
        EXPECT_EQ(registers[i], want) << "colour register " << i;
    }
}

// Minimum code sizes 2 to 8; images placed away from (0, 0), partly off
// the screen, wider than 320 and taller than 200, interlaced and not.
INSTANTIATE_TEST_SUITE_P(
    GiflibFiles, GiflibDifferential,
    ::testing::Values(
        GiflibCase{"two_colours", 1, 33, 17, 0, 0, false, Pattern::Runs},
        GiflibCase{"code_size_2", 2, 61, 40, 3, 2, false, Pattern::Noise},
        GiflibCase{"code_size_3", 3, 100, 60, 7, 5, false, Pattern::Runs},
        GiflibCase{"code_size_4_interlaced", 4, 50, 77, 30, 20, true, Pattern::Noise},
        GiflibCase{"code_size_5_interlaced_off_right", 5, 64, 64, 290, 130, true, Pattern::Runs},
        GiflibCase{"code_size_6_off_right_and_bottom", 6, 120, 90, 200, 150, false, Pattern::Noise},
        GiflibCase{"code_size_7_full_screen", 7, 320, 200, 0, 0, false, Pattern::Runs},
        GiflibCase{"code_size_8_wider_and_taller", 8, 400, 260, 0, 0, false, Pattern::Noise},
        GiflibCase{"code_size_8_wider_and_taller_interlaced", 8, 400, 260, 0, 0, true, Pattern::Noise},
        GiflibCase{"code_size_8_tall_interlaced_runs", 8, 200, 300, 60, 10, true, Pattern::Runs},
        GiflibCase{"code_size_8_wide_strip_low", 8, 700, 30, 100, 185, false, Pattern::Runs},
        GiflibCase{"one_column_interlaced", 8, 1, 230, 319, 0, true, Pattern::Noise}),
    vornlisk::testing::case_name);

// Our own writer's streams (deferred clear, no leading clear) are checked
// against giflib's decoding too, so that the tests built on them rest on
// more than our own reading of the format.
TEST(GifWriterAgainstGiflib, deferred_clear_and_missing_leading_clear_decode_in_giflib) {
    TempFolder drive;
    // The colours stay all zero, since only the raster is compared here.
    gif::Picture picture{
        .width = 300, .height = 150, .colours = std::vector<gif::Rgb8>(256), .background = 0, .pixels = {}};
    Lcg random(5);
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.pixels.push_back(static_cast<std::uint8_t>(random.next() % 256));
    // Neither stream starts with a clear code; 40 puts a deferred clear in after that many codes,
    // while -1 lets the table fill up and never clears it.
    for (const int codes_before_clear : {40, -1}) {
        const Bytes file = gif::gif87a_file(
            picture, {.leading_clear = false, .codes_before_deferred_clear = codes_before_clear});
        write_file(drive / ("OURS.GIF"), file);
        const GiflibPicture decoded = decode_with_giflib((drive.path() / "OURS.GIF").string());
        EXPECT_TRUE(decoded.raster == picture.pixels) << codes_before_clear;
    }
}

}  // namespace
}  // namespace vornlisk::testing
