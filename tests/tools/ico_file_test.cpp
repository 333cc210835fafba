/*
 * Builds short PNG beginnings in memory, packs them with ico_file and reads the result back byte
 * by byte. One test follows each directory entry to the picture it points at; the other feeds
 * input that must be refused with std::invalid_argument. The pictures stop after their header
 * data, which is enough because ico_file examines only the first 24 bytes and copies the rest as
 * it is.
 */
#include "ico_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vornlisk::icon {
namespace {

// The start of a PNG file of the given size: its signature and header chunk.
Bytes png_of(std::uint32_t width, std::uint32_t height, std::uint8_t filler) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(value >> shift));
    // These five complete the 13 bytes that the chunk announces, after 8 for width and height, so
    // a picture is 29 bytes long. Different fillers let the test tell two pictures apart.
    png.insert(png.end(), 5, filler);
    return png;
}

std::uint32_t little_endian(const Bytes& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

TEST(IcoFile, directory_names_each_picture_its_size_and_place) {
    const Bytes small = png_of(16, 16, 1), large = png_of(256, 256, 2);
    const Bytes ico = ico_file({small, large});
    ASSERT_EQ(ico.size(), 6 + 2 * 16 + small.size() + large.size());
    EXPECT_EQ(little_endian(ico, 0, 2), 0U);
    EXPECT_EQ(little_endian(ico, 2, 2), 1U);  // an icon
    EXPECT_EQ(little_endian(ico, 4, 2), 2U);
    // Entries start at 6 and 6 + 16 = 22, the pictures at 6 + 2 * 16 = 38 and 38 + 29 = 67.
    const struct {
        std::size_t entry;
        std::uint8_t size_byte;
        const Bytes& png;
        std::uint32_t offset;
    } entries[] = {{6, 16, small, 38}, {22, 0, large, static_cast<std::uint32_t>(38 + small.size())}};
    for (const auto& e : entries) {
        EXPECT_EQ(ico[e.entry], e.size_byte);  // 256 is written as 0
        EXPECT_EQ(ico[e.entry + 1], e.size_byte);
        EXPECT_EQ(little_endian(ico, e.entry + 4, 2), 1U);   // planes
        EXPECT_EQ(little_endian(ico, e.entry + 6, 2), 32U);  // bits per pixel
        EXPECT_EQ(little_endian(ico, e.entry + 8, 4), e.png.size());
        ASSERT_EQ(little_endian(ico, e.entry + 12, 4), e.offset);
        EXPECT_TRUE(std::equal(e.png.begin(), e.png.end(), ico.begin() + e.offset));
    }
}

TEST(IcoFile, refuses_what_is_no_png_or_too_large) {
    Bytes not_png = png_of(16, 16, 0);
    not_png[1] = 'X';
    EXPECT_THROW(ico_file({not_png}), std::invalid_argument);
    // Too short to hold a size, so it must be refused before the header is compared or read.
    EXPECT_THROW(ico_file({Bytes{0x89, 'P', 'N', 'G'}}), std::invalid_argument);
    EXPECT_THROW(ico_file({png_of(512, 512, 0)}), std::invalid_argument);
    EXPECT_THROW(ico_file({png_of(0, 16, 0)}), std::invalid_argument);
}

}  // namespace
}  // namespace vornlisk::icon
