/*
 * Starts the real program in a temporary folder and judges it from outside, by its exit status,
 * its output and the files it leaves. The tests pass a script and options through run_script or
 * run_program and then look at the result. Exit status 0 means the run went through, even if a
 * screenshot failed, 2 that it was refused before the game, and 1 here that the game itself ended
 * with an error. The last test turns to the runner and its timeout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using testing::describe;
using testing::run_program;
using testing::run_script;
using testing::TempFolder;

TEST(WholeProgram, shot_after_100_ms_writes_a_640x350_picture_and_exits_0) {
    TempFolder folder;
    const auto run = run_script(folder, "wait 100\nshot a.png\n");
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    const auto png = testing::read_indexed_png(folder / "a.png");
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.palette.size(), 16u);
}

TEST(WholeProgram, bad_script_line_exits_2_naming_the_line) {
    TempFolder folder;
    const auto run = run_script(folder, "wait 100\n# fine\nkey Spacebar\nshot a.png\n");
    EXPECT_EQ(run.exit_status, 2) << describe(run);
    // The whole text is compared, so a second message or a changed prefix fails the test too.
    EXPECT_EQ(run.err, "vornlisk: script script.txt line 3: unknown key \"Spacebar\"\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));  // refused before the game starts
}

// The page's demo script (?script=demo.txt) plays a duel at the speeds the
// README names, and the duel is still on when it ends.
TEST(WholeProgram, the_pages_demo_script_plays_a_duel) {
    std::ifstream in(std::string(VORNLISK_SOURCE_DIR) + "/src/host/web/page/demo.txt");
    const std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A demo file that could not be opened reads as empty text, and the checks after it would then
    // say nothing about the demo.
    ASSERT_FALSE(demo.empty());
    EXPECT_EQ(demo.find("\nshot "), std::string::npos) << "a demo downloads no pictures";
    for (const char* speed : {"100", "200"}) {
        TempFolder folder;
        // The shot is added after the last line of the demo, so the demo must end with a line end.
        // It is taken at the moment the demo runs out.
        const auto run = run_script(folder, demo + "shot end.png\n", {"--speed", speed});
        EXPECT_EQ(run.exit_status, 0) << describe(run);
        EXPECT_EQ(run.err, "") << speed;
        const auto png = testing::read_indexed_png(folder / "end.png");
        // The duel is drawn 320 wide and the opening screen 640, so the width tells that the duel
        // is still on.
        EXPECT_EQ(png.width, 320) << "the duel, at --speed " << speed;
    }
}

TEST(WholeProgram, missing_script_file_exits_2) {
    TempFolder folder;
    const auto run = run_program({"--headless", "--script", "nowhere.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 2) << describe(run);
    // Only the start is compared, because the reason after the colon comes from outside the test.
    EXPECT_EQ(run.err.rfind("vornlisk: cannot read script nowhere.txt: ", 0), 0u) << run.err;
}

TEST(WholeProgram, bad_option_exits_2_with_one_line) {
    TempFolder folder;
    // A value out of range, an unknown option, and an option whose value is missing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--speed", "0"}, {"--frobnicate"}, {"--headless", "--script"}}) {
        const auto run = run_program(args, folder.path());
        EXPECT_EQ(run.exit_status, 2) << args[0] << ": " << describe(run);
        EXPECT_EQ(run.err.rfind("vornlisk: ", 0), 0u) << run.err;
        // Exactly one line end, so a fault brings one message and not the whole help text.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(WholeProgram, help_lists_the_options_and_exits_0) {
    TempFolder folder;
    const auto run = run_program({"--help"}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    EXPECT_NE(run.out.find("--headless"), std::string::npos);
    EXPECT_NE(run.out.find("--audio-out FILE.wav"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(WholeProgram, unwritable_screenshot_is_reported_and_the_run_goes_on) {
    TempFolder folder;
    const auto run = run_script(folder, "wait 10\nshot missing/a.png\nwait 10\nshot b.png\n");
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    EXPECT_NE(run.err.find("vornlisk: cannot write screenshot missing/a.png: No such file or directory"),
              std::string::npos)
        << run.err;
    // The second shot comes 10 ms after the failed one, so its file proves that the script went
    // on.
    EXPECT_TRUE(std::filesystem::exists(folder / "b.png"));
}

TEST(WholeProgram, unwritable_sound_file_exits_2_before_the_game) {
    TempFolder folder;
    const auto run = run_script(folder, "wait 10\nshot a.png\n", {"--audio-out", "missing/a.wav"});
    EXPECT_EQ(run.exit_status, 2) << describe(run);
    EXPECT_NE(run.err.find("vornlisk: cannot write missing/a.wav"), std::string::npos) << run.err;
    // The script would have taken this shot after 10 ms, so its absence shows that the game never
    // got that far.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));
}

TEST(WholeProgram, sound_file_covers_the_whole_run) {
    TempFolder folder;
    const auto run = run_script(folder, "wait 500\n", {"--audio-out", "a.wav"});
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    // 0.5 s of 16-bit samples at 48 kHz after the 44-byte header, give or
    // take the samples of the ending.
    const auto size = std::filesystem::file_size(folder / "a.wav");
    // Half a second is 24000 samples of 2 bytes, which makes 48000 bytes. The upper bound leaves
    // room for 480 samples more, or 10 ms.
    EXPECT_GE(size, 44u + 48000u);
    EXPECT_LE(size, 44u + 48000u + 2 * 480u);
}

// The button is held for 100 ms and then let go, and the 5 seconds after it give the game time to
// fail. The program starts in spite of the missing folder, and the error comes only once the new
// game is chosen.
TEST(WholeProgram, new_game_with_a_missing_drive_a_folder_ends_with_path_not_found_and_exit_1) {
    TempFolder folder;
    // Past the intro and the tune, a click on New Game (the first box).
    const auto run = run_script(folder, "wait 60000\nmouse 300 90 1\nwait 100\nmouse 300 90 0\nwait 5000\n",
                                {"--drive-a", (folder / "no-such-folder").string()});
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_NE(run.err.find("vornlisk: Path not found"), std::string::npos) << run.err;
}

TEST(RunProgram, run_that_outlasts_the_timeout_is_killed_and_reported) {
    TempFolder folder;
    // Seven waits of a day are the longest script the parser takes, so it is not refused and the
    // run is still busy when its 100 ms of real time are over.
    std::string week;  // a week of virtual time: hundreds of millions of pacing points
    for (int day = 0; day < 7; ++day) week += "wait 86400000\n";
    std::ofstream(folder / "week.txt") << week;
    const auto run =
        run_program({"--headless", "--script", "week.txt"}, folder.path(), std::chrono::milliseconds(100));
    EXPECT_TRUE(run.timed_out);
    // A process killed by a signal has no exit status of its own, so -1 stands in for it and the
    // signal is given apart.
    EXPECT_EQ(run.exit_status, -1);
    EXPECT_EQ(run.signal, SIGKILL);
}

}  // namespace
}  // namespace vornlisk
