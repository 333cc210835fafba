/*
 * Runs the built program with scripts, files and options it cannot use, and checks how it refuses
 * them: exit status 2, a single line on stderr and nothing on stdout. Faults inside a script come
 * from a table that feeds one parameterized test, which also checks the line number and that no
 * command ran. The other tests set up a file or an argument list and hand the finished run to a
 * shared check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>

#include "reliability/other_user.h"
#include "support/case_name.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

struct BadScript {
    const char* name;
    std::string script;  // after a first line that would take a shot
    int line;
    const char* fault;  // a part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadScript; failures then show the case's name.
void PrintTo(const BadScript& bad, std::ostream* out) { *out << bad.name; }

const BadScript bad_scripts[] = {
    {"unknown_command", "jump 5\n", 2, "unknown command \"jump\""},
    {"missing_argument", "wait\n", 2, "expected \"wait MS\""},
    {"extra_argument", "key a b\n", 2, "expected \"key K\""},
    {"number_out_of_range", "wait 10\nmouse 640 0 1\n", 3, "mouse X must be a whole number from 0 to 639"},
    {"not_a_number", "mouse 1 2 left\n", 2, "not \"left\""},
    {"huge_wait", "wait 99999999999999999999999999\n", 2, "from 0 to 86400000"},
    {"waits_beyond_seven_days", repeated("wait 86400000\n", 8), 9, "more than 7 days"},
    {"key_that_does_not_exist", "key Spacebar\n", 2, "unknown key \"Spacebar\""},
    {"binary_data", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 2, "invalid character (byte 0x89)"},
    {"nul_byte", std::string("key a\0\n", 7), 2, "NUL byte in column 6"},
    {"over_long_line", "type " + std::string(5000, 'x') + "\n", 2, "line longer than 4096 characters"},
    {"more_than_a_million_keys", repeated("type " + std::string(4000, 'x') + "\n", 251), 251,
     "more than 1000000 commands"},
};

class BadScripts : public ::testing::TestWithParam<BadScript> {};

// The whole script is read before the game starts: a bad line anywhere
// exits 2 with one line naming it, and nothing of the script has run.
TEST_P(BadScripts, exit_2_naming_the_line_before_anything_runs) {
    const BadScript& bad = GetParam();
    TempFolder folder;
    // The shot comes first so that a program running commands as it reads them would leave
    // early.png behind.
    const ProgramRun run = run_script(folder, "shot early.png\n" + bad.script);
    EXPECT_EQ(run.exit_status, 2) << describe(run);
    const std::string prefix = "vornlisk: script script.txt line " + std::to_string(bad.line) + ": ";
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(bad.fault), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(folder / "early.png"));
}

INSTANTIATE_TEST_SUITE_P(Lines, BadScripts, ::testing::ValuesIn(bad_scripts), vornlisk::testing::case_name);

// One line naming the fault and exit 2: what a command line that cannot be
// used gives, the script's own faults aside.
void expect_one_line_and_exit_2(const ProgramRun& run, const std::string& start) {
    // The number of newlines is checked as well as the start, so a correct message followed by
    // further lines still fails.
    EXPECT_EQ(run.exit_status, 2) << describe(run);
    EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(BadScriptFiles, script_that_cannot_be_read_exits_2_with_the_reason) {
    TempFolder folder;
    fs::create_directory(folder / "folder.txt");
    // Each line has 4003 bytes, so 4200 of them make 16812600, just over the 16777216 of 16 MiB.
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(folder / "huge.txt") << repeated("# " + std::string(4000, 'x') + "\n", 4200);
    const std::pair<const char*, const char*> cases[] = {
        {"missing.txt", "vornlisk: cannot read script missing.txt: No such file or directory"},
        {"folder.txt", "vornlisk: cannot read script folder.txt: Is a directory"},
        {"huge.txt", "vornlisk: script huge.txt is larger than 16 MiB"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        expect_one_line_and_exit_2(run_program({"--headless", "--script", file}, folder.path()), message);
    }
}

TEST(BadScriptFiles, script_that_may_not_be_read_exits_2_with_the_reason) {
    // Root may read a file whatever its permission bits say, so the refusal can be seen just as
    // another user.
    if (!other_user_available()) GTEST_SKIP() << no_other_user;
    TempFolder folder;
    // The other user must be able to enter the folder, or the fault would lie there and not in the
    // file.
    fs::permissions(folder.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    std::ofstream(folder / "locked.txt") << "wait 10\n";
    fs::permissions(folder / "locked.txt", fs::perms::none);
    expect_one_line_and_exit_2(
        run_command(as_other_user({VORNLISK_BINARY, "--headless", "--script", "locked.txt"}), folder.path()),
        "vornlisk: cannot read script locked.txt: Permission denied");
}

// The sound file opens but cannot be written: the run is not a success.
TEST(BadOutputFiles, sound_file_on_a_full_disk_exits_2_naming_the_fault) {
    // On Linux this device can be opened, but writes to it fail with "No space left on device".
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempFolder folder;
    expect_one_line_and_exit_2(run_script(folder, "wait 1000\n", {"--audio-out", "/dev/full"}),
                               "vornlisk: sound file: No space left on device");
}

TEST(BadOptions, each_unusable_value_exits_2_with_one_line) {
    TempFolder folder;
    std::ofstream(folder / "s.txt") << "wait 10\n";
    // The script s.txt exists, so in the case with "extra" the surplus argument is the fault. An
    // empty value after "--speed=" is refused even with another option behind it, and an unknown
    // option is refused even when --help follows.
    const std::vector<std::string> cases[] = {{"--speed", "abc"},
                                              {"--speed", "100001"},
                                              {"--speed", "1e3"},
                                              {"--clock", "25:00:00"},
                                              {"--clock", "12:00"},
                                              {"--scale", "11"},
                                              {"--drive-a"},
                                              {"--headless"},
                                              {"--headless", "--script", "s.txt", "extra"},
                                              {"--speed=", "--headless"},
                                              {"--frobnicate", "--help"}};
    for (const std::vector<std::string>& args : cases) {
        // Some cases hold a single argument, so args[1] may not exist.
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        expect_one_line_and_exit_2(run_program(args, folder.path()), "vornlisk: ");
    }
}

}  // namespace
}  // namespace vornlisk::testing
