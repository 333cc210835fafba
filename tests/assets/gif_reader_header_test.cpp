/*
 * Paints GIF files built byte by byte and checks how the reader refuses a bad header and what a
 * good one does to the screen and the colour registers. The refusal cases run twice, once for the
 * exit status and console text and once for the picture left behind. The other tests paint a valid
 * image or ask for a file by name, on the machine and temporary drive that their fixture sets up.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "assets/gif_reader.h"
#include "assets/gif_test_support.h"
#include "platform/display.h"
#include "platform/palettes.h"
#include "platform/ports.h"
#include "support/case_name.h"

namespace vornlisk::testing {
namespace {

// A 4x1 image of colours 1, 2, 3, 1 that every refusal case spoils in one place.
HandMadeGif small_image() {
    HandMadeGif file;
    file.height = 1;
    // With a minimum code size of 2, code 4 clears the table and 5 ends the data. Reading 1, 2, 3
    // fills entries 6 and 7, so the next free entry is 8 and the last two codes must be 4 bits
    // wide.
    file.image_data = code_blocks({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {5, 4}});
    return file;
}

struct RefusalCase {
    const char* name;
    Bytes file;
    std::string message;
};

Bytes with_signature(const char* signature) {
    HandMadeGif file = small_image();
    file.signature = signature;
    return file.bytes();
}

std::vector<RefusalCase> refusal_cases() {
    HandMadeGif bad_reserved = small_image();
    bad_reserved.reserved = 1;
    HandMadeGif trailer_first = small_image();
    // 0x3B is the GIF trailer, put where an extension (0x21) or the image (0x2C) should start.
    trailer_first.before_image = {0x3B};
    HandMadeGif local_colours = small_image();
    local_colours.image_flags = 0x80;
    const Bytes whole = small_image().bytes();
    // The cut file keeps 6 signature bytes, 7 of screen descriptor and 4 colours of 3 bytes, 25 in
    // all, so it stops where the image's 0x2C would stand.
    return {
        {"gif89a", with_signature("GIF89a"), "Not a GIF87a file."},
        {"small_letters", with_signature("gif87a"), "Not a GIF87a file."},
        {"empty_file", {}, "Not a GIF87a file."},
        {"reserved_byte_set", bad_reserved.bytes(), "Bad screen descriptor."},
        {"trailer_before_image", trailer_first.bytes(), "Unknown extension type."},
        {"ends_after_colour_table", Bytes(whole.begin(), whole.begin() + 13 + 12), "Unknown extension type."},
        {"local_colour_table", local_colours.bytes(), "Can't handle local colormaps."},
    };
}

class GifRefusal : public PaintingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GifRefusal, ends_the_program_with_its_message_and_status_1) {
    ::testing::internal::CaptureStderr();
    const auto status = paint(GetParam().file);
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, ExitStatus::Error);
    // On stderr the message follows the file as the game named it and the host file read.
    EXPECT_EQ(console,
              "vornlisk: A:\\TEST.gif (" + (drive / "TEST.gif").string() + "): " + GetParam().message + "\n");
    EXPECT_EQ(test_machine.machine.display.mode, ScreenMode::Text80x25);
}

// The message stands over the previous picture, whose colours stay: the
// screen is prepared only after every test has passed. Holding the ending
// back (as if it had begun) keeps the screen for the test to look at.
TEST_P(GifRefusal, prints_its_message_over_the_untouched_screen) {
    fill_box(0, 0, 319, 199, 5);
    test_machine.machine.ending = true;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(paint(GetParam().file), ExitStatus::Error);
    ::testing::internal::GetCapturedStderr();
    // A copy taken before the reference machine exists, because the calls below draw on that newer
    // machine.
    const DisplayState refused = test_machine.machine.display;

    TestMachine reference;
    set_screen_mode(ScreenMode::Graphics320x200);
    fill_box(0, 0, 319, 199, 5);
    print_text(GetParam().message);
    EXPECT_EQ(refused.mode, ScreenMode::Graphics320x200);
    EXPECT_TRUE(refused.picture == reference.machine.display.picture);
    EXPECT_TRUE(refused.palette == reference.machine.display.palette);
}

INSTANTIATE_TEST_SUITE_P(HeaderTests, GifRefusal, ::testing::ValuesIn(refusal_cases()),
                         vornlisk::testing::case_name);

// Opening a missing file creates it, so the reader meets the same input as in the empty_file case.
// file_size throws when there is no file, so the last check also proves the creation.
TEST_F(PaintingTest, missing_file_is_created_empty_and_refused) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_until_end([] { paint_gif_file("Spell9"); }), ExitStatus::Error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vornlisk: A:\\Spell9.gif (" + (drive / "Spell9.gif").string() + "): Not a GIF87a file.\n");
    EXPECT_EQ(std::filesystem::file_size(drive.path() / "Spell9.gif"), 0u);
}

TEST_F(PaintingTest, name_with_a_dot_is_taken_as_it_stands) {
    // The name on disk is in capitals, so on a case-sensitive host the lookup has to ignore case.
    // paint() would add .gif to the name, hence the direct call.
    write_file(drive / ("PICTURE.IMG"), small_image().bytes());
    EXPECT_EQ(run_until_end([] { paint_gif_file("picture.img"); }), std::nullopt);
    EXPECT_EQ(pixel(0, 0), 1);
}

TEST_F(PaintingTest, extension_blocks_before_the_image_are_skipped) {
    HandMadeGif file = small_image();
    // A comment with two sub-blocks, then a graphic control block.
    file.before_image = {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(paint(file.bytes()), std::nullopt);
    const Bytes expected{1, 2, 3, 1};
    expect_picture(0, 0, 4, 1, expected, 0);
}

TEST_F(PaintingTest, colour_table_sets_its_registers_divided_by_4_and_leaves_the_rest) {
    HandMadeGif file = small_image();
    file.screen_flags = 0x83;  // 16 entries
    file.colour_table.clear();
    // Red bytes are 255 and become 63. The others run from 0 to 3 and become 0: i = 7 gives 35 % 4
    // = 3, which rounding to the nearest would turn into 1.
    for (int i = 0; i < 48; ++i)
        file.colour_table.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 255 : i * 5 % 4));
    // Port 0x3C8 selects register 20 and three writes to 0x3C9 set its red, green and blue. The
    // file's table ends at register 15, so the value must survive.
    port_out(0x3C8, 20);
    for (const std::uint8_t component : std::initializer_list<std::uint8_t>{1, 2, 3})
        port_out(0x3C9, component);
    EXPECT_EQ(paint(file.bytes()), std::nullopt);
    const Palette& palette = test_machine.machine.display.palette;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(palette[i].r, 63) << i;
        EXPECT_EQ(palette[i].g, file.colour_table[3 * i + 1] / 4) << i;
    }
    EXPECT_EQ(palette[16], vga_default_256_colours[16]);
    EXPECT_EQ(palette[20], (Rgb{1, 2, 3}));
}

TEST_F(PaintingTest, without_a_global_table_the_registers_stay_and_the_background_fills) {
    HandMadeGif file = small_image();
    file.screen_flags = 0x01;
    // bytes() writes whatever colours are here, whatever the flags say, so the default 12 bytes
    // have to go or they would stand where a block should start.
    file.colour_table.clear();
    file.background = 7;
    const Palette before = test_machine.machine.display.palette;
    EXPECT_EQ(paint(file.bytes()), std::nullopt);
    EXPECT_TRUE(test_machine.machine.display.palette == before);
    const Bytes expected{1, 2, 3, 1};
    expect_picture(0, 0, 4, 1, expected, 7);
}

}  // namespace
}  // namespace vornlisk::testing
