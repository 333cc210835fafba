/*
 * These tests write a DisplayState to a PNG in a temporary folder and read it back to compare
 * size, palette and pixel indices. Graphics modes are expected to come back index for index, while
 * text mode is first drawn from its character cells. The fixture opens the shot folder before each
 * test and supplies the display patterns, and its write() returns the fault text, which is empty
 * on success. The last tests cover replacing a file and failing without leaving anything behind.
 */
#include "host/common/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/glyphs.h"
#include "platform/palettes.h"
#include "support/folder_listing.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using testing::read_indexed_png;

class Screenshot : public ::testing::Test {
protected:
    // A display in the given mode with every pixel set to a pattern that
    // uses all the mode's colours.
    DisplayState display_in(ScreenMode mode) {
        DisplayState display;
        display.mode = mode;
        const ModeGeometry g = geometry_of(mode);
        display.picture.resize(static_cast<std::size_t>(g.width) * g.height);
        // The factor 7 shares no divisor with 16 or 256, so stepping along a row runs through all
        // the colours. Adding the row number shifts each row by one; without it, all rows of a
        // 640-wide picture in 16 colours would be identical and swapped rows would go unnoticed.
        for (std::size_t i = 0; i < display.picture.size(); ++i)
            display.picture[i] = static_cast<std::uint8_t>((i * 7 + i / g.width) % g.colour_count);
        display.palette = mode == ScreenMode::Graphics320x200 ? vga_default_256_colours : standard_16_colours;
        return display;
    }
    // An empty string means the folder opened. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override { ASSERT_EQ(shots_.open(folder_.path()), ""); }
    std::string write(const DisplayState& display, const std::string& name = "shot.png") {
        return write_screenshot(display, shots_, name, ShotFolder::Existing::replace).fault;
    }
    std::filesystem::path shot_path() const { return folder_ / "shot.png"; }

    // Declared before shots_, so it is destroyed after it and the folder object outlives the
    // ShotFolder opened on its path.
    testing::TempFolder folder_;
    ShotFolder shots_;
};

TEST_F(Screenshot, picture_of_320x200_reads_back_index_for_index_with_256_colours) {
    DisplayState display = display_in(ScreenMode::Graphics320x200);
    // Palette entries run from 0 to 63 per channel and must be widened to 0 to 255 in the file.
    display.palette[5] = {63, 21, 0};
    display.palette[255] = {1, 62, 32};
    ASSERT_EQ(write(display), "");
    const auto png = read_indexed_png(shot_path());
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.pixels, display.picture);
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[5], (std::array<std::uint8_t, 3>{255, 85, 0}));
    // The values match v * 255 / 63 rounded to nearest: 1 gives 4, 62 gives 251 and 32 gives 130.
    // Simply multiplying by 4 would give 248 for 62 and never reach full white.
    EXPECT_EQ(png.palette[255], (std::array<std::uint8_t, 3>{4, 251, 130}));
    EXPECT_EQ(png.palette[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(Screenshot, picture_of_640x350_has_the_16_colours) {
    const DisplayState display = display_in(ScreenMode::Graphics640x350);
    ASSERT_EQ(write(display), "");
    const auto png = read_indexed_png(shot_path());
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.pixels, display.picture);
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[8], (std::array<std::uint8_t, 3>{85, 85, 85}));      // 21 -> 85
    EXPECT_EQ(png.palette[15], (std::array<std::uint8_t, 3>{255, 255, 255}));  // 63 -> 255
    EXPECT_EQ(png.palette[6], (std::array<std::uint8_t, 3>{170, 85, 0}));      // 42 -> 170
}

TEST_F(Screenshot, text_mode_is_drawn_from_its_cells_in_8x14_glyphs) {
    DisplayState display;  // the start-up text mode
    display.text_cells[0] = {'A', 15};
    // Cells are stored row by row, 80 to a row, so this is the last one, in row 24 and column 79.
    // Its top left pixel is at 79 * 8 = 632 and 24 * 14 = 336, the offsets used below.
    display.text_cells[24 * 80 + 79] = {'Z', 12};
    ASSERT_EQ(write(display), "");
    const auto png = read_indexed_png(shot_path());
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 350);
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[12], (std::array<std::uint8_t, 3>{255, 85, 85}));
    int lit = 0;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The highest bit of a glyph row is its leftmost pixel, so x = 0 tests 0x80 and x = 7
            // tests 0x01.
            const bool set_a = glyphs_8x14['A'][y] & (0x80 >> x);
            const bool set_z = glyphs_8x14['Z'][y] & (0x80 >> x);
            EXPECT_EQ(png.at(x, y), set_a ? 15 : 0) << x << "," << y;
            EXPECT_EQ(png.at(632 + x, 336 + y), set_z ? 12 : 0) << x << "," << y;
            lit += set_a;
        }
    }
    // If the glyph were blank, the loop would pass on an empty picture, so this makes sure that
    // 'A' really has pixels.
    EXPECT_GT(lit, 10);
    EXPECT_EQ(png.at(8, 0), 0);  // the blank cell next to it
}

TEST_F(Screenshot, shot_overwrites_an_earlier_file) {
    DisplayState display = display_in(ScreenMode::Graphics320x200);
    ASSERT_EQ(write(display), "");
    display.picture.assign(display.picture.size(), 9);
    ASSERT_EQ(write(display), "");
    // The first shot had 32 at this pixel, from (32100 * 7 + 100) % 256, so reading 9 proves that
    // the second shot replaced it.
    EXPECT_EQ(read_indexed_png(shot_path()).at(100, 100), 9);
}

TEST_F(Screenshot, unwritable_path_gives_the_reason_and_leaves_no_file) {
    const DisplayState display = display_in(ScreenMode::Graphics640x350);
    EXPECT_NE(write(display, "missing/shot.png").find("No such file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
    std::filesystem::create_directory(folder_ / "taken.png");
    // Comparing listings from before and after also catches a partly written or temporary file
    // under some other name.
    const auto before = testing::folder_listing(folder_.path());
    // Existing::replace does not extend to a folder that has the shot's name: the write is refused
    // and the folder stays.
    EXPECT_EQ(write(display, "taken.png"), "not a regular file");
    EXPECT_EQ(testing::folder_listing(folder_.path()), before);
}

}  // namespace
}  // namespace vornlisk
