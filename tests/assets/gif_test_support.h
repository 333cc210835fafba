#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gif_writer.h"
#include "support/run_program.h"
#include "support/test_machine.h"

namespace vornlisk::testing {

using gif::Bytes;

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// A machine whose drive A: is the folder.
MachineOptions options_with_drive(const TempFolder& drive);

// A GIF file put together field by field, to make what no encoder writes.
// image_data is written as it stands: sub-blocks, terminator and trailer
// only where a test puts them.
struct HandMadeGif {
    std::string signature = "GIF87a";
    std::uint8_t screen_flags = 0x81;  // a global table of 4 colours
    std::uint8_t background = 0;
    std::uint8_t reserved = 0;
    Bytes colour_table{0, 0, 0, 252, 0, 0, 0, 252, 0, 0, 0, 252};
    Bytes before_image;  // extension blocks and the like
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 4;
    std::int16_t height = 4;
    std::uint8_t image_flags = 0;
    std::uint8_t min_code_size = 2;
    Bytes image_data;

    Bytes bytes() const;
};

struct Code {
    int value;
    int width;
};

// The codes packed least significant bit first and cut into sub-blocks,
// with the zero-size block after them.
Bytes code_blocks(std::initializer_list<Code> codes, int block_size = 255);

using gif::interlace_order;

// A machine in the 320x200 mode, as New Game leaves it, whose drive A: is a
// temporary folder.
class PaintingTest : public ::testing::Test {
protected:
    PaintingTest();

    // Writes the file as name.gif, paints it and closes it; the exit status
    // when the program ended.
    std::optional<ExitStatus> paint(std::span<const std::uint8_t> file, std::string_view name = "TEST");
    std::uint8_t pixel(int x, int y) const;
    // The picture as painted: the image's pixels where it lies on the
    // screen, the background colour everywhere else.
    void expect_picture(int left, int top, int width, int height, std::span<const std::uint8_t> image,
                        std::uint8_t background) const;

    TempFolder drive;
    TestMachine test_machine{options_with_drive(drive)};
};

}  // namespace vornlisk::testing
