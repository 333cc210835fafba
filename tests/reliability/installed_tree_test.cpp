#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>

#include "reliability/drive_folder.h"
#include "reliability/game_script.h"
#include "reliability/other_user.h"
#include "support/case_name.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;
using fs::perms;

// Wait for the menu, choose New Game, let the sprites load and look at the duel.
const std::string duel_shot_script = "wait " + std::to_string(menu_after_ms) + "\n" +
                                     click_lines(new_game_point) + "wait 2000\nshot duel.png\n";

constexpr perms open_to_all =
    perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;

// A copy of the built binary in PREFIX/bin, as an install lays it out, with
// nothing of the build tree beside it; the game is started from a working
// folder of its own. All of it may be entered by another user.
struct InstalledTree : ::testing::Test {
    TempFolder scratch;
    fs::path prefix = scratch / "prefix";
    fs::path binary = prefix / "bin" / "vornlisk";
    fs::path drive = prefix / "share" / "vornlisk" / "drive_a";
    fs::path work = scratch / "work";

    void SetUp() override {
        fs::permissions(scratch.path(), open_to_all);
        fs::create_directories(binary.parent_path());
        fs::copy_file(VORNLISK_BINARY, binary);
        fs::create_directories(work);
        for (const fs::path& folder : {prefix, binary.parent_path(), work})
            fs::permissions(folder, open_to_all);
        fs::permissions(work, perms::all);
    }
    void install_drive() {
        fs::create_directories(drive);
        copy_bundled_sprites(drive);
        for (fs::path folder = drive; folder != prefix; folder = folder.parent_path())
            fs::permissions(folder, open_to_all);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(drive, perms::owner_all, fs::perm_options::add, ignored);
    }

    ProgramRun play(const fs::path& program, std::vector<std::string> extra_args = {},
                    bool other_user = false) {
        std::ofstream(work / "script.txt", std::ios::binary) << duel_shot_script;
        std::vector<std::string> command = {program.string(), "--headless", "--script", "script.txt"};
        command.insert(command.end(), extra_args.begin(), extra_args.end());
        return run_command(other_user ? as_other_user(command) : command, work);
    }
};

// The duel as the build tree's binary shows it with the bundled files.
IndexedPng build_tree_duel() {
    TempFolder folder;
    const ProgramRun run = run_script(folder, duel_shot_script);
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    return read_indexed_png(folder / "duel.png");
}

TEST_F(InstalledTree, finds_its_sprite_files_beside_its_own_folder_however_it_is_started) {
    install_drive();
    const IndexedPng expected = build_tree_duel();
    fs::create_directory(scratch / "links");
    fs::create_symlink(binary, scratch / "links" / "vornlisk");
    // Straight, through a link in another folder, and as the path a shell
    // builds from PATH (relative to the working folder).
    for (const fs::path& program :
         {binary, scratch / "links" / "vornlisk", fs::path("../prefix/bin/vornlisk")}) {
        fs::remove(work / "duel.png");
        const ProgramRun run = play(program);
        ASSERT_EQ(run.exit_status, 0) << program << ": " << describe(run);
        const IndexedPng duel = read_indexed_png(work / "duel.png");
        EXPECT_EQ(duel.pixels, expected.pixels) << program;
        EXPECT_EQ(duel.palette, expected.palette) << program;
    }
}

TEST_F(InstalledTree, version_and_help_need_no_sprite_files) {
    const ProgramRun version = run_command({binary.string(), "--version"}, work);
    EXPECT_EQ(version.exit_status, 0) << describe(version);
    EXPECT_EQ(version.out, "vornlisk " VORNLISK_VERSION "\n");
    const ProgramRun help = run_command({binary.string(), "-h"}, work);
    EXPECT_EQ(help.exit_status, 0) << describe(help);
    EXPECT_EQ(help.out, run_command({binary.string(), "--help"}, work).out);
    EXPECT_TRUE(help.out.starts_with("Usage: vornlisk")) << help.out;
}

struct MissingDrive {
    const char* name;
    // Lays out what the prefix holds; returns the extra arguments.
    std::function<std::vector<std::string>(InstalledTree&)> arrange;
    bool other_user;      // the installed folder is read-only to a player
    const char* message;  // the error report's
    const char* folder;   // the folder named on stderr, under the scratch folder
};

void PrintTo(const MissingDrive& c, std::ostream* out) { *out << c.name; }

const MissingDrive missing_drives[] = {
    {"no_share_beside_the_binary", [](InstalledTree&) { return std::vector<std::string>{}; }, false,
     "Path not found", "prefix/share/vornlisk/drive_a"},
    {"share_without_the_drive_folder",
     [](InstalledTree& t) {
         t.install_drive();
         fs::remove_all(t.drive);
         return std::vector<std::string>{};
     },
     false, "Path not found", "prefix/share/vornlisk/drive_a"},
    {"empty_drive_folder_read_only",
     [](InstalledTree& t) {
         t.install_drive();
         for (const auto& entry : fs::directory_iterator(t.drive)) fs::remove(entry.path());
         fs::permissions(t.drive, perms::owner_read | perms::owner_exec | perms::group_read |
                                      perms::group_exec | perms::others_read | perms::others_exec);
         return std::vector<std::string>{};
     },
     true, "Permission denied", "prefix/share/vornlisk/drive_a"},
    {"drive_a_option_naming_a_file",
     [](InstalledTree& t) {
         t.install_drive();
         std::ofstream(t.work / "sprites.zip") << "not a folder";
         return std::vector<std::string>{"--drive-a", (t.work / "sprites.zip").string()};
     },
     false, "Path not found", "work/sprites.zip"},
};

class MissingDriveTest : public InstalledTree, public ::testing::WithParamInterface<MissingDrive> {};

// The game runs to New Game and stops there with its own error report, exit
// status 1, and one line on stderr that says which folder it looked in.
TEST_P(MissingDriveTest, new_game_ends_with_the_error_report_naming_the_folder_tried) {
    const MissingDrive& c = GetParam();
    if (c.other_user && !other_user_available()) GTEST_SKIP() << no_other_user;
    const std::vector<std::string> extra_args = c.arrange(*this);
    const ProgramRun run = play(binary, extra_args, c.other_user);
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.err.starts_with("vornlisk: " + std::string(c.message) + " in ")) << run.err;
    const std::string named = "(drive A: is " + (scratch / c.folder).string() + ")\n";
    EXPECT_TRUE(run.err.ends_with(named)) << run.err << "should end with " << named;
}

INSTANTIATE_TEST_SUITE_P(Layouts, MissingDriveTest, ::testing::ValuesIn(missing_drives),
                         vornlisk::testing::case_name);

TEST_F(InstalledTree, empty_drive_folder_that_may_be_written_gets_an_empty_file_named_on_stderr) {
    install_drive();
    for (const auto& entry : fs::directory_iterator(drive)) fs::remove(entry.path());
    const ProgramRun run = play(binary);
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_EQ(run.err,
              "vornlisk: A:\\Spell1.gif (" + (drive / "Spell1.gif").string() + "): Not a GIF87a file.\n");
    EXPECT_EQ(fs::file_size(drive / "Spell1.gif"), 0u);
}

}  // namespace
}  // namespace vornlisk::testing
