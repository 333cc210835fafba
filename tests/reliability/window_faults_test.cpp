#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>

#include "reliability/scoped_environment.h"
#include "support/case_name.h"
#include "support/own_display.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;

int lines_of_ours(const std::string& err) {
    int count = 0;
    for (std::size_t start = 0; start < err.size(); start = err.find('\n', start) + 1) {
        if (err.compare(start, 10, "vornlisk: ") == 0) ++count;
        if (err.find('\n', start) == std::string::npos) break;
    }
    return count;
}

constexpr const char* no_window_build = "built without SDL2";

TEST(WindowFaults, no_display_is_one_line_and_exit_2) {
    const ScopedEnvironment display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt),
        driver("SDL_VIDEODRIVER", std::nullopt);
    TempFolder folder;
    std::ofstream(folder / "s.txt") << "wait 10\n";
    const ProgramRun run = run_program({"--script", "s.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 2) << describe(run);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (run.err.find(no_window_build) == std::string::npos) {
        EXPECT_EQ(run.err.rfind("vornlisk: no display available", 0), 0u) << run.err;
    }
}

// The window reads its --script by the same rule as a headless run: a shot
// that would leave the shots folder stops it before a window opens.
TEST(WindowFaults, script_with_a_shot_outside_the_folder_is_refused_before_the_window) {
    TempFolder folder;
    fs::create_directory(folder / "shots");
    fs::create_symlink("..", folder / "shots" / "up");
    const std::pair<const char*, const char*> cases[] = {
        {"shot ../a.png\n", "has a \"..\" part"},
        {"shot /tmp/a.png\n", "is an absolute path"},
        {"shot up/a.png\n", "leads through the symbolic link \"up\""},
    };
    for (const auto& [line, fault] : cases) {
        std::ofstream(folder / "s.txt") << "wait 10\n" << line;
        const ProgramRun run = run_program({"--script", "s.txt", "--shots", "shots"}, folder.path());
        EXPECT_EQ(run.exit_status, 2) << describe(run);
        EXPECT_EQ(run.err.rfind("vornlisk: script s.txt line 2: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(fault), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// Refused before a window opens, so the test needs no display.
TEST(WindowFaults, record_refuses_a_file_that_exists_and_leaves_it_alone) {
    const ScopedEnvironment display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt),
        driver("SDL_VIDEODRIVER", std::nullopt);
    TempFolder folder;
    std::ofstream(folder / "earlier.txt") << "wait 10\nkey a\n";
    fs::create_symlink(folder / "nowhere" / "x.txt", folder / "dangling.txt");
    for (const char* name : {"earlier.txt", "dangling.txt"}) {
        const ProgramRun run = run_program({"--record", name}, folder.path());
        if (run.err.find(no_window_build) != std::string::npos) GTEST_SKIP() << "this build has no window";
        EXPECT_EQ(run.exit_status, 2) << describe(run);
        EXPECT_EQ(run.err, "vornlisk: --record " + std::string(name) +
                               ": the file exists (a recording never writes over a file)\n");
    }
    std::ifstream earlier(folder / "earlier.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "wait 10\nkey a\n");
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

struct SoundFault {
    const char* name;
    const char* driver;           // SDL_AUDIODRIVER
    const char* disk_audio_file;  // SDL_DISKAUDIOFILE, for the driver that writes a file
    const char* audio_device;     // AUDIODEV, the device SDL asks the driver for
    const char* warning;          // how our one line starts
};

void PrintTo(const SoundFault& fault, std::ostream* out) { *out << fault.name; }

const SoundFault sound_faults[] = {
    {"no_sound_driver", "no-such-driver", nullptr, nullptr, "vornlisk: no sound ("},
    // The ALSA library has its own say about a device it lacks; only ours shows.
    {"alsa_without_the_device", "alsa", nullptr, "vornlisk-no-such-device", "vornlisk: no sound ("},
    // The disk driver plays into a file; /dev/full refuses the first write.
    {"device_that_fails_while_playing", "disk", "/dev/full", nullptr, "vornlisk: the sound device failed"},
};

class WindowSoundFaults : public ::testing::TestWithParam<SoundFault> {};

// The window plays on in silence after one warning line: its picture at
// 3 s is the headless run's.
TEST_P(WindowSoundFaults, window_plays_on_silently_after_one_warning) {
    const OwnDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    const SoundFault& fault = GetParam();
    const ScopedEnvironment on_display("DISPLAY", display.name()), driver("SDL_AUDIODRIVER", fault.driver),
        file("SDL_DISKAUDIOFILE",
             fault.disk_audio_file ? std::optional<std::string>(fault.disk_audio_file) : std::nullopt),
        device("AUDIODEV",
               fault.audio_device ? std::optional<std::string>(fault.audio_device) : std::nullopt),
        video("SDL_VIDEODRIVER", std::nullopt),
        // Sanitizer builds: the X11 and GL libraries keep memory until exit.
        sanitizer("ASAN_OPTIONS", "detect_leaks=0");
    const std::string script = "wait 3000\nshot picture.png\nquit\n";
    TempFolder window, headless;
    std::ofstream(window / "s.txt") << script;
    const ProgramRun run = run_program({"--script", "s.txt"}, window.path());
    if (run.err.find(no_window_build) != std::string::npos) GTEST_SKIP() << "this build has no window";
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    EXPECT_EQ(lines_of_ours(run.err), 1) << run.err;
    // SDL's disk driver, a tool for tests, announces itself; no player meets it.
    if (fault.disk_audio_file == nullptr) {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "nothing but our line: " << run.err;
    }
    EXPECT_NE(run.err.find(fault.warning), std::string::npos) << run.err;
    ASSERT_EQ(run_script(headless, script).exit_status, 0);
    EXPECT_EQ(read_indexed_png(window / "picture.png").pixels,
              read_indexed_png(headless / "picture.png").pixels);
}

INSTANTIATE_TEST_SUITE_P(Sound, WindowSoundFaults, ::testing::ValuesIn(sound_faults),
                         vornlisk::testing::case_name);

// A recording that cannot be written (past `ulimit -f 0` here) is said with
// its reason and removed, and the window ends with status 1: the game was
// played, its record lost (it used to say no reason and end with 0).
TEST(WindowFaults, a_recording_that_cannot_be_written_ends_with_1_and_leaves_nothing) {
    const OwnDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    const ScopedEnvironment on_display("DISPLAY", display.name()), audio("SDL_AUDIODRIVER", "dummy"),
        video("SDL_VIDEODRIVER", std::nullopt), sanitizer("ASAN_OPTIONS", "detect_leaks=0");
    TempFolder folder;
    std::ofstream(folder / "s.txt") << "wait 500\nquit\n";
    const ProgramRun run = run_command(
        {"bash", "-c", "ulimit -f 0 && exec \"$0\" --script s.txt --record rec.txt", VORNLISK_BINARY},
        folder.path());
    if (run.err.find(no_window_build) != std::string::npos) GTEST_SKIP() << "this build has no window";
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_NE(run.err.find("vornlisk: cannot write rec.txt: File too large (the recording is removed)\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(folder / "rec.txt"));
}

}  // namespace
}  // namespace vornlisk::testing
