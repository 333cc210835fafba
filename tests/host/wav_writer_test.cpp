/*
 * Checks the bytes of a WAV file, first as wav_header builds them and then as WavWriter leaves
 * them on disk. The writer is used in the order open, append, finish, and the file is read back
 * only after finish, when its sizes must be right. Small helpers put numbers together from single
 * bytes, so the checks do not depend on the byte order of the machine.
 */
#include "host/headless/wav_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "support/run_program.h"

namespace vornlisk {
namespace {

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 does not
    // fit a signed int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WavWriter, header_describes_16_bit_mono_pcm) {
    const auto header = wav_header(96000, 48000);
    const std::vector<std::uint8_t> bytes(header.begin(), header.end());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36, plus the samples.
    EXPECT_EQ(u32_at(bytes, 4), 36u + 96000u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32_at(bytes, 16), 16u);
    EXPECT_EQ(u16_at(bytes, 20), 1);  // PCM
    EXPECT_EQ(u16_at(bytes, 22), 1);  // mono
    EXPECT_EQ(u32_at(bytes, 24), 48000u);
    EXPECT_EQ(u32_at(bytes, 28), 96000u);  // bytes per second
    EXPECT_EQ(u16_at(bytes, 32), 2);
    EXPECT_EQ(u16_at(bytes, 34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32_at(bytes, 40), 96000u);
}

TEST(WavWriter, samples_follow_the_header_little_endian_and_sizes_are_filled_in) {
    testing::TempFolder folder;
    WavWriter writer;
    ASSERT_EQ(writer.open(folder / "a.wav", 48000), "");
    writer.append({0, 1, -1});
    // An empty block must add no bytes and leave the count alone.
    writer.append({});
    writer.append({32767, -32768});
    ASSERT_EQ(writer.finish(), "");
    const auto bytes = file_bytes(folder / "a.wav");
    ASSERT_EQ(bytes.size(), 44u + 10u);
    EXPECT_EQ(u32_at(bytes, 4), 36u + 10u);
    EXPECT_EQ(u32_at(bytes, 40), 10u);
    const std::vector<std::uint8_t> samples(bytes.begin() + 44, bytes.end());
    // Five samples give 10 bytes, low byte first: -1 is FF FF, 32767 is FF 7F and -32768 is 00 80.
    EXPECT_EQ(samples, (std::vector<std::uint8_t>{0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
}

TEST(WavWriter, unwritable_file_is_refused_at_open) {
    WavWriter writer;
    EXPECT_NE(writer.open("/nonexistent/folder/a.wav", 48000).find("No such file"), std::string::npos);
}

}  // namespace
}  // namespace vornlisk
