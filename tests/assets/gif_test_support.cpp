/*
 * Builds GIF files from loose fields and codes, paints them on a test machine and compares the
 * resulting screen. A test fills in a HandMadeGif, turns it into bytes, and hands them to paint,
 * which writes them to the temporary drive and runs the reader on that file. The pixel checks then
 * read the machine's picture memory directly.
 */
#include "assets/gif_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "assets/gif_reader.h"
#include "platform/display.h"
#include "platform/files.h"

namespace vornlisk::testing {

namespace fs = std::filesystem;

// An existing file is replaced whole, so a test can write the same name twice. The stream closes
// on return, before a reader opens the file.
void write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

MachineOptions options_with_drive(const TempFolder& drive) {
    MachineOptions options;
    options.drive_a = drive.path();
    return options;
}

namespace {

// Low byte first, as GIF stores its words: 320 is 0x140 and goes out as 0x40, 0x01.
void put_word(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

}  // namespace

// Nothing is checked or completed here: the flags may contradict the colour table, and no trailer
// is added after image_data.
Bytes HandMadeGif::bytes() const {
    Bytes out(signature.begin(), signature.end());
    put_word(out, 320);
    put_word(out, 200);
    out.insert(out.end(), {screen_flags, background, reserved});
    out.insert(out.end(), colour_table.begin(), colour_table.end());
    out.insert(out.end(), before_image.begin(), before_image.end());
    out.push_back(0x2C);
    for (const int word : {left, top, width, height}) put_word(out, word);
    out.insert(out.end(), {image_flags, min_code_size});
    out.insert(out.end(), image_data.begin(), image_data.end());
    return out;
}

Bytes code_blocks(std::initializer_list<Code> codes, int block_size) {
    gif::CodePacker packer;
    for (const Code& code : codes) packer.put(code.value, code.width);
    return gif::sub_blocks(packer.finish(), block_size);
}

// The drive and the machine are members and already exist when this body runs, so the mode is set
// on the new machine.
PaintingTest::PaintingTest() { set_screen_mode(ScreenMode::Graphics320x200); }

namespace {

// With VORNLISK_GIF_CORPUS naming a folder, every file a test paints is kept
// there too, named for its test: the fuzz target's seed corpus.
void keep_for_corpus(std::span<const std::uint8_t> file) {
    const char* corpus = std::getenv("VORNLISK_GIF_CORPUS");
    if (!corpus) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Names of parameterised tests contain slashes, which would otherwise be taken as folders in
    // the path.
    std::replace(name.begin(), name.end(), '/', '.');
    // Takes the first free number, so a test that paints twice keeps both files and a later run
    // adds to them.
    for (int copy = 0;; ++copy) {
        const fs::path path = fs::path(corpus) / (name + "." + std::to_string(copy) + ".gif");
        if (fs::exists(path)) continue;
        write_file(path, file);
        return;
    }
}

}  // namespace

std::optional<ExitStatus> PaintingTest::paint(std::span<const std::uint8_t> file, std::string_view name) {
    keep_for_corpus(file);
    write_file(drive / (std::string(name) + ".gif"), file);
    const auto status = run_until_end([&] { paint_gif_file(name); });
    // A program that came back from painting still has the file open.
    if (!status) close_all_files();
    return status;
}

std::uint8_t PaintingTest::pixel(int x, int y) const {
    return test_machine.machine.display.picture[static_cast<std::size_t>(320 * y + x)];
}

// The image is stored row by row, width pixels to a row. With left = -2, screen column 0 is
// compared with image column 2. The first five differences are reported one by one and the rest
// only counted, so a wholly wrong picture doesn't flood the log.
void PaintingTest::expect_picture(int left, int top, int width, int height,
                                  std::span<const std::uint8_t> image, std::uint8_t background) const {
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            const std::uint8_t expected =
                inside ? image[static_cast<std::size_t>((y - top) * width + (x - left))] : background;
            if (pixel(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{pixel(x, y)} << ", expected "
                              << int{expected};
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ";
}

}  // namespace vornlisk::testing
