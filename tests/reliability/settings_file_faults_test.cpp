// Settings files that no one would write, through the binary: each is one
// warning, every setting keeps its default, and the window goes on to open
// (here it finds no display, which it says after the warning).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "reliability/scoped_environment.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* no_display = "vornlisk: no display available";
constexpr const char* no_window_build = "built without SDL2";

std::string nested_arrays(int depth) {
    return "[window]\nscale = " + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "\n";
}

std::string unknown_tables(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "[t" + std::to_string(i) + "]\n";
    return text;
}

TEST(SettingsFileFaults, a_file_no_one_would_write_is_one_warning_and_the_window_goes_on) {
    struct Case {
        const char* name;
        std::string text;  // empty: a named pipe
        bool at_the_usual_place;
        std::string warning;  // what the one warning says
        int warnings;
    };
    const Case cases[] = {
        {"a named pipe at --config", "", false, "it is not a plain file", 1},
        {"a named pipe at the usual place", "", true, "it is not a plain file", 1},
        {"6,000 nested arrays", nested_arrays(6000), false, "nested deeper than 8 levels", 1},
        {"a 1 MB array", "[window]\nscale = [" + std::string(1 << 20, '1') + "]\n", false,
         "larger than 64 KiB", 1},
        {"5,000 unknown tables", unknown_tables(5000), false, "and 4990 more warnings", 11},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").string()),
            display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt),
            driver("SDL_VIDEODRIVER", std::nullopt);
        const fs::path file =
            c.at_the_usual_place ? folder / "config" / "vornlisk" / "vornlisk.toml" : folder / "s.toml";
        fs::create_directories(file.parent_path());
        if (c.text.empty())
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else
            std::ofstream(file) << c.text;
        std::vector<std::string> args;
        if (!c.at_the_usual_place) args = {"--config", file.string()};
        const ProgramRun run = run_program(args, folder.path(), std::chrono::seconds(60));
        if (run.err.find(no_window_build) != std::string::npos) GTEST_SKIP() << "this build has no window";
        EXPECT_EQ(run.exit_status, 2) << c.name << ": " << describe(run);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.warnings + 1)
            << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(no_display), std::string::npos) << c.name << ": " << run.err;
    }
}

// The default settings are larger than 1 KiB: under `ulimit -f 1` the write
// fails (it used to kill the program with SIGXFSZ and leave part of the
// file) and nothing is left, neither the file nor a partial one.
TEST(SettingsFileFaults, write_config_past_a_file_size_limit_leaves_no_file) {
    TempFolder folder;
    const ProgramRun run = run_command(
        {"bash", "-c", "ulimit -f 1 && exec \"$0\" --write-config --config s.toml", VORNLISK_BINARY},
        folder.path());
    EXPECT_EQ(run.signal, 0) << describe(run);
    EXPECT_EQ(run.exit_status, 2) << describe(run);
    EXPECT_EQ(run.err, "vornlisk: cannot write s.toml: File too large\n");
    EXPECT_TRUE(fs::is_empty(folder.path())) << "something was left in " << folder.path();
}

}  // namespace
}  // namespace vornlisk::testing
