/*
 * Runs the program twice under its own virtual display with SDL's disk audio driver, which writes
 * samples to a file instead of playing them. Each run gets a fresh folder holding a script that
 * waits and quits and a settings file with its volume. The peaks of the two recordings are then
 * compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "reliability/scoped_environment.h"
#include "support/own_display.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using testing::ProgramRun;
using testing::ScopedEnvironment;
using testing::TempFolder;

// The loudest sample SDL's disk driver wrote (16-bit mono, as the window asks).
int loudest(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    int peak = 0;
    // Stops before an odd last byte. A file that is missing or empty leaves the peak at 0.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first; without the unsigned casts a low byte of 0x80 or more would sign-extend
        // over the high one.
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

// The settings' volume scales what the window plays: the intro's tones at
// volume 25 peak at a quarter of their height at 100.
TEST(WindowVolume, the_settings_volume_scales_the_windows_sound) {
    const testing::OwnDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    const ScopedEnvironment on_display("DISPLAY", display.name()), driver("SDL_AUDIODRIVER", "disk"),
        video("SDL_VIDEODRIVER", std::nullopt), sanitizer("ASAN_OPTIONS", "detect_leaks=0");
    int peaks[2] = {};
    const int volumes[2] = {100, 25};
    for (int i = 0; i < 2; ++i) {
        TempFolder folder;
        std::ofstream(folder / "s.txt") << "wait 2500\nquit\n";
        std::ofstream(folder / "settings.toml") << "[sound]\nvolume = " << volumes[i] << "\n";
        const ScopedEnvironment file("SDL_DISKAUDIOFILE", (folder / "sound.raw").string());
        const ProgramRun run =
            testing::run_program({"--script", "s.txt", "--config", "settings.toml"}, folder.path());
        ASSERT_EQ(run.exit_status, 0) << testing::describe(run);
        peaks[i] = loudest(folder / "sound.raw");
    }
    EXPECT_GT(peaks[0], 1000) << "the intro's tones did not sound";
    // Integer division drops the fraction: a peak of 8001 at full volume asks for exactly 2000
    // here.
    EXPECT_EQ(peaks[1], peaks[0] * 25 / 100);
}

}  // namespace
}  // namespace vornlisk
