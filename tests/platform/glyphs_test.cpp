/*
 * Checks the built-in glyph tables against known shapes, then runs the fontgen program on small
 * fonts made in memory. Each fontgen test builds font bytes, writes them to a temporary folder,
 * runs the program through the shell and looks at its exit status, messages and output file. The
 * made-up fonts store a glyph's own number in all its rows, so the output shows at once which
 * glyph was chosen. Malformed fonts are good ones with a few bytes changed or cut off, so that one
 * thing is wrong at a time.
 */
#include "platform/glyphs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vornlisk::testing {
namespace {

template <std::size_t Height>
bool all_rows(const std::array<std::uint8_t, Height>& glyph, std::uint8_t bits) {
    return std::all_of(glyph.begin(), glyph.end(), [=](std::uint8_t row) { return row == bits; });
}

TEST(GlyphsTest, blanks_full_block_and_lines_have_their_code_page_437_shapes) {
    for (std::uint8_t blank : std::initializer_list<std::uint8_t>{0x00, 0x20, 0xFF}) {
        EXPECT_TRUE(all_rows(glyphs_8x14[blank], 0x00)) << int{blank};
        EXPECT_TRUE(all_rows(glyphs_8x8[blank], 0x00)) << int{blank};
    }
    EXPECT_TRUE(all_rows(glyphs_8x14[0xDB], 0xFF));
    EXPECT_TRUE(all_rows(glyphs_8x8[0xDB], 0xFF));
    // The vertical line runs through every row of the cell.
    EXPECT_TRUE(all_rows(glyphs_8x14[0xB3], 0x18));
    // 0x18 is 00011000, the two middle columns of the cell.
    EXPECT_TRUE(all_rows(glyphs_8x8[0xB3], 0x18));
    // The lower half block fills the lower half.
    for (int row = 0; row < 14; ++row) EXPECT_EQ(glyphs_8x14[0xDC][row], row < 7 ? 0x00 : 0xFF) << row;
    // The halves meet at row 7 of 14 above and at row 4 of 8 here.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(glyphs_8x8[0xDC][row], row < 4 ? 0x00 : 0xFF) << row;
}

TEST(GlyphsTest, letters_have_their_vga_shapes) {
    // The taller letter has two empty rows above and two below, where the 8x8 one has a single
    // empty row at the bottom.
    const std::array<std::uint8_t, 14> a_8x14 = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6,
                                                 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00};
    EXPECT_EQ(glyphs_8x14['A'], a_8x14);
    const std::array<std::uint8_t, 8> a_8x8 = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
    EXPECT_EQ(glyphs_8x8['A'], a_8x8);
    // The smiling face of code 1 is drawn, not blank.
    EXPECT_FALSE(all_rows(glyphs_8x8[0x01], 0x00));
}

TEST(GlyphsTest, printable_characters_have_distinct_glyphs) {
    std::set<std::array<std::uint8_t, 14>> seen_8x14;
    std::set<std::array<std::uint8_t, 8>> seen_8x8;
    for (int c = 0x20; c < 0x7F; ++c) {
        // Inserting into the set fails when an equal glyph is already there, so the character
        // reported is the second of a pair.
        EXPECT_TRUE(seen_8x14.insert(glyphs_8x14[c]).second) << c;
        EXPECT_TRUE(seen_8x8.insert(glyphs_8x8[c]).second) << c;
    }
}

// fontgen, run on small PSF1 fonts made here: fontgen reads plain files
// as well as gzipped ones.
class FontgenTest : public ::testing::Test {
protected:
    struct Run {
        int exit_status;
        std::string messages;
        std::string output;
    };

    // Named after the process and the test, so that tests running at the same time do not share
    // files.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("vornlisk_fontgen_" + std::to_string(getpid()) + "_" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // 256 glyphs whose rows all hold their own code; glyph 0 is the
    // replacement character, glyphs 0x20 to 0x7E are ASCII.
    static std::vector<std::uint8_t> font(int height) {
        // The PSF1 header: two magic bytes, a mode byte in which 0x02 announces a Unicode table,
        // and the number of rows per glyph.
        std::vector<std::uint8_t> bytes = {0x36, 0x04, 0x02, static_cast<std::uint8_t>(height)};
        for (int glyph = 0; glyph < 256; ++glyph)
            bytes.insert(bytes.end(), static_cast<std::size_t>(height), static_cast<std::uint8_t>(glyph));
        for (int glyph = 0; glyph < 256; ++glyph) {
            // Table values are 16 bits with the low byte first, so 0xFFFD is stored as FD FF.
            auto unit = [&](int value) {
                bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(value >> 8));
            };
            if (glyph == 0) unit(0xFFFD);
            // A combining sequence that merely starts with 'A' is not 'A'.
            if (glyph == 1) unit(0xFFFE), unit('A'), unit(0x0301);
            if (glyph >= 0x20 && glyph < 0x7F) unit(glyph);
            // 0xFFFF ends a glyph's entry. It is written for glyphs without characters too,
            // because entries are matched to glyphs by their order alone.
            unit(0xFFFF);
        }
        return bytes;
    }

    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before fontgen reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Runs fontgen with the 14-row font first and the 8-row font second. The paths are in quotes
    // for the shell, and stderr goes to a file that is read back afterwards.
    Run run(const std::filesystem::path& font_14, const std::filesystem::path& font_8) {
        const std::filesystem::path fontgen = VORNLISK_FONTGEN;
        const std::filesystem::path output = folder / "glyphs.cpp";
        const std::filesystem::path messages = folder / "messages.txt";
        const std::string command = fontgen.string() + " '" + font_14.string() + "' '" + font_8.string() +
                                    "' '" + output.string() + "' 2> '" + messages.string() + "'";
        const int status = std::system(command.c_str());
        // The value from system holds more than the exit code, so it has to be unpacked; -1 stands
        // for a program that did not exit by itself.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(messages), read(output)};
    }

    static std::string read(const std::filesystem::path& path) {
        // A file that does not exist reads as an empty string, which is what a run without output
        // gives.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(FontgenTest, writes_the_glyphs_that_the_unicode_table_gives_for_code_page_437) {
    const Run result = run(write("f14", font(14)), write("f8", font(8)));
    ASSERT_EQ(result.exit_status, 0) << result.messages;
    EXPECT_NE(result.output.find("glyphs_8x14"), std::string::npos);
    EXPECT_NE(result.output.find("glyphs_8x8"), std::string::npos);
    // 'A' is glyph 0x41, and a symbol the font lacks shows glyph 0.
    EXPECT_NE(result.output.find("{{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}}"), std::string::npos);
    // Every symbol shown as the replacement glyph, both fonts' alike, in
    // one line, so that a build does not print a page of them.
    EXPECT_NE(result.messages.find(" 0xDB"), std::string::npos) << result.messages;
    EXPECT_NE(result.messages.find("show as the replacement glyph"), std::string::npos) << result.messages;
    // One line break for both fonts together, however many symbols were replaced.
    EXPECT_EQ(std::count(result.messages.begin(), result.messages.end(), '\n'), 1) << result.messages;
}

TEST_F(FontgenTest, refuses_missing_or_malformed_fonts_with_a_message) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    std::vector<std::uint8_t> no_letter_a = font(14);
    const std::size_t table = 4 + 256 * 14;
    // Glyph 0x41's entry lists U+0041; make it U+0141 instead.
    std::size_t at = table;
    // Entries vary in length, so the end marks are counted instead: after 0x41 of them, those of
    // glyphs 0 to 0x40, at stands on the first value of glyph 0x41.
    for (int glyph = 0; glyph < 0x41; at += 2)
        if (no_letter_a[at] == 0xFF && no_letter_a[at + 1] == 0xFF) ++glyph;
    // The high byte comes second, so 41 00 turns into 41 01. The sequence under glyph 1 still
    // begins with 'A' but does not count as one, so no glyph is left for it.
    no_letter_a[at + 1] = 0x01;
    std::vector<std::uint8_t> wrong_magic = font(14);
    wrong_magic[0] = 0x37;
    std::vector<std::uint8_t> no_table = font(14);
    no_table[2] = 0x00;
    std::vector<std::uint8_t> cut_table = font(14);
    // Three bytes take away the entry of glyph 255 and half of the end mark before it.
    cut_table.resize(cut_table.size() - 3);
    std::vector<std::uint8_t> cut_glyphs = font(14);
    // 100 bytes hold the header and 96 bytes of glyphs, where 3584 are needed.
    cut_glyphs.resize(100);

    const Case cases[] = {
        {"wrong_magic", wrong_magic, "not a PSF1 font"},
        {"wrong_height", font(16), "16 rows high, expected 14"},
        {"no_table", no_table, "no Unicode table"},
        {"cut_table", cut_table, "Unicode table is cut short"},
        {"cut_glyphs", cut_glyphs, "glyphs are cut short"},
        {"no_letter_a", no_letter_a, "no glyph for code page 437 byte 0x41"},
    };
    // The second font is good in all runs, so the failure can be put down to the first.
    const std::filesystem::path good_8 = write("good8", font(8));
    for (const Case& c : cases) {
        const Run result = run(write(c.name, c.bytes), good_8);
        EXPECT_EQ(result.exit_status, 1) << c.name;
        EXPECT_NE(result.messages.find(c.message), std::string::npos) << c.name << ": " << result.messages;
    }
    const Run missing = run(folder / "absent.psf.gz", good_8);
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_NE(missing.messages.find("cannot open the font"), std::string::npos) << missing.messages;
}

}  // namespace
}  // namespace vornlisk::testing
