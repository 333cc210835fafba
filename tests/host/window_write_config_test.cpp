/*
 * Runs the program twice for each of two targets, the usual place under XDG_CONFIG_HOME and a file
 * named by --config. The first run must create the file with the default text and print its path;
 * the second must fail and leave the file alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/sdl/settings.h"
#include "reliability/scoped_environment.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using testing::ProgramRun;
using testing::ScopedEnvironment;
using testing::TempFolder;

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --write-config needs no display: it writes the file and exits.
TEST(WindowWriteConfig, writes_the_defaults_once_and_refuses_an_existing_file) {
    TempFolder folder;
    const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").string()),
        display("DISPLAY", std::nullopt);
    const std::filesystem::path usual = folder / "config" / "vornlisk" / "vornlisk.toml";
    struct Case {
        std::vector<std::string> args;
        std::filesystem::path written;
    };
    for (const Case& c : {Case{{"--write-config"}, usual},
                          Case{{"--write-config", "--config", "mine.toml"}, folder / "mine.toml"}}) {
        const ProgramRun first = testing::run_program(c.args, folder.path());
        EXPECT_EQ(first.exit_status, 0) << testing::describe(first);
        // The path is printed as it was given: relative for --config, in full for the usual place.
        EXPECT_EQ(first.out, c.written.filename() == "mine.toml" ? "mine.toml\n" : usual.string() + "\n");
        EXPECT_EQ(contents(c.written), default_settings_text());

        // The added line makes the file differ from the defaults, so the last check would notice
        // if the second run wrote them again.
        std::ofstream(c.written, std::ios::app) << "# mine\n";
        const ProgramRun again = testing::run_program(c.args, folder.path());
        EXPECT_EQ(again.exit_status, 2) << testing::describe(again);
        // One newline means the refusal is a single line.
        EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1) << again.err;
        EXPECT_NE(again.err.find("exists; it is left as it is"), std::string::npos) << again.err;
        EXPECT_EQ(contents(c.written), default_settings_text() + "# mine\n");
    }
}

}  // namespace
}  // namespace vornlisk
