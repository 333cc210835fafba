#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "presentation/audio_analysis.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using namespace testing;

// The samples of a 16-bit mono WAV file, from its "data" chunk.
Samples read_wav_samples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t at = 12;
    while (at + 8 <= bytes.size() && std::memcmp(&bytes[at], "data", 4) != 0) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        at += 8 + size;
    }
    Samples samples;
    for (std::size_t i = at + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

// The start of the program as a player hears it: the intro's three speaker
// tones, then the fifteen chords of the title tune once the title stands.
TEST(TitleSequenceRun, audio_out_holds_the_intro_tones_and_the_fifteen_chords) {
    TempFolder folder;
    const auto run = run_script(folder, "wait 15000\nshot title.png\nquit\n", {"--audio-out", "sound.wav"});
    ASSERT_EQ(run.exit_status, 0) << describe(run);
    const Samples samples = read_wav_samples(folder / "sound.wav");
    ASSERT_GE(samples.size(), 14u * 48000);

    // Bouncing lines for 2.16 s, then the tones back to back.
    const Samples intro(samples.begin(), samples.begin() + 3 * 48000);
    expect_intro_tones(intro);

    // The tune follows the intro's sweep and final wait.
    const std::vector<double> onsets = chord_onsets(samples, 4, 15);
    ASSERT_EQ(onsets.size(), 15u);
    for (std::size_t n = 0; n + 1 < onsets.size(); ++n)
        EXPECT_NEAR(onsets[n + 1] - onsets[n], title_tune_lengths_s[n], tick_seconds + 0.005)
            << "chord " << n + 1;
    EXPECT_LT(rms(samples, onsets.back() + 0.5 + tick_seconds + 0.2, 15), 1) << "after the tune";

    // The title stands enlarged from its small copy on row 25, in white.
    const auto title = read_indexed_png(folder / "title.png");
    ASSERT_EQ(title.width, 640);
    int lit = 0;
    for (int i = 1; i <= 10; ++i)
        for (int j = 0; j < 64; ++j) {
            const int source = title.at(j, 349 - i);
            EXPECT_EQ(title.at(3 * j + 226, 42 - 4 * i), source) << "source (" << j << ", " << 349 - i << ")";
            lit += source == 15;
        }
    EXPECT_GT(lit, 100);
}

}  // namespace
}  // namespace vornlisk
