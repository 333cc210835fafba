#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <ostream>

#include "reliability/drive_folder.h"
#include "reliability/game_script.h"
#include "reliability/other_user.h"
#include "reliability/sanitizer_build.h"
#include "support/case_name.h"
#include "support/folder_listing.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;
using fs::perms;

// Wait for the menu, choose New Game and let the sprites load.
const std::string new_game_script =
    "wait " + std::to_string(menu_after_ms) + "\n" + click_lines(new_game_point) + "wait 2000\n";
// The same, and a look at the duel.
const std::string duel_shot_script = new_game_script + "shot duel.png\n";

// A drive A: folder holding the bundled sprite files, inside a temporary
// folder that another user may enter, so that permissions can be tried as
// someone other than root.
class DriveFaults : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path drive = folder / "drive";

    void SetUp() override {
        fs::permissions(folder.path(), perms::owner_all | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
        fs::create_directory(drive);
        copy_bundled_sprites(drive);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(drive, perms::owner_all, fs::perm_options::add, ignored);
    }

    // Runs the game on the folder, as another user when asked.
    ProgramRun play(const std::string& script, bool other_user = false) {
        std::ofstream(folder / "script.txt", std::ios::binary) << script;
        const std::vector<std::string> command = {VORNLISK_BINARY, "--headless", "--script",
                                                  "script.txt",    "--drive-a",  drive.string()};
        return run_command(other_user ? as_other_user(command) : command, folder.path());
    }
};

struct DriveFault {
    const char* name;
    std::function<void(const fs::path& drive)> make_fault;
    bool other_user;      // a refusal that only another user than root meets
    const char* message;  // of the run-time error report
};

void PrintTo(const DriveFault& fault, std::ostream* out) { *out << fault.name; }

const DriveFault drive_faults[] = {
    {"folder_missing", [](const fs::path& drive) { fs::remove_all(drive); }, false, "Path not found"},
    {"file_in_place_of_the_folder",
     [](const fs::path& drive) {
         fs::remove_all(drive);
         std::ofstream(drive) << "not a folder";
     },
     false, "Path not found"},
    {"folder_that_may_not_be_listed",
     [](const fs::path& drive) {
         fs::permissions(drive,
                         perms::owner_write | perms::owner_exec | perms::group_exec | perms::others_exec);
     },
     true, "Path/File access error"},
    {"missing_file_in_a_folder_that_may_not_be_written",
     [](const fs::path& drive) {
         fs::remove(drive / "Spell3.gif");
         fs::permissions(drive, perms::owner_read | perms::owner_exec | perms::group_read |
                                    perms::group_exec | perms::others_read | perms::others_exec);
     },
     true, "Permission denied"},
    {"file_that_may_not_be_read",
     [](const fs::path& drive) { fs::permissions(drive / "Kaldren2.gif", perms::none); }, true,
     "Path/File access error"},
    {"folder_in_place_of_a_sprite_file",
     [](const fs::path& drive) {
         fs::remove(drive / "Bryx2.gif");
         fs::create_directory(drive / "Bryx2.gif");
     },
     false, "Path/File access error"},
    // A read from a pipe would wait for a writer that never comes.
    {"pipe_in_place_of_a_sprite_file",
     [](const fs::path& drive) {
         fs::remove(drive / "Spell2.gif");
         ASSERT_EQ(mkfifo((drive / "Spell2.gif").c_str(), 0644), 0);
     },
     false, "Path/File access error"},
};

class DriveFaultCases : public DriveFaults, public ::testing::WithParamInterface<DriveFault> {};

// Each fault ends the program with the error report, the message on the
// screen and on stderr, exit status 1, and the folder as it was.
TEST_P(DriveFaultCases, ends_with_the_run_time_error_report_and_writes_nothing) {
    const DriveFault& fault = GetParam();
    if (fault.other_user && !other_user_available()) GTEST_SKIP() << no_other_user;
    fault.make_fault(drive);
    const bool folder_kept = fs::is_directory(drive);
    const auto before = folder_kept ? folder_listing(drive) : decltype(folder_listing(drive)){};
    const ProgramRun run = play(new_game_script, fault.other_user);
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_EQ(run.err.rfind("vornlisk: " + std::string(fault.message) + " in ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.err.ends_with("(drive A: is " + drive.string() + ")\n")) << run.err;
    if (folder_kept) {
        EXPECT_EQ(folder_listing(drive), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, DriveFaultCases, ::testing::ValuesIn(drive_faults),
                         vornlisk::testing::case_name);

TEST_F(DriveFaults, missing_file_in_a_writable_folder_is_created_empty_and_refused) {
    fs::remove(drive / "Spell1.gif");
    auto expected = folder_listing(drive);
    expected["Spell1.gif"] = "";
    const ProgramRun run = play(new_game_script);
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_EQ(run.err,
              "vornlisk: A:\\Spell1.gif (" + (drive / "Spell1.gif").string() + "): Not a GIF87a file.\n");
    EXPECT_EQ(folder_listing(drive), expected) << "the empty file and nothing else is written";
}

// The file's header and colour table, 100 MiB of comment blocks, then the
// rest of the file.
void pad_with_extension_blocks(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto flags = static_cast<unsigned char>(bytes.at(10));
    const std::size_t header = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes.substr(0, header);
    constexpr int sub_blocks = 4112;  // of 255 bytes: a little over 1 MiB a block
    std::string sub_block(256, 'x');
    sub_block[0] = static_cast<char>(255);
    for (int block = 0; block < 100; ++block) {
        out << "\x21\xFE";
        for (int i = 0; i < sub_blocks; ++i) out << sub_block;
        out << '\0';
    }
    out << bytes.substr(header);
}

TEST_F(DriveFaults, hundred_megabytes_of_extension_blocks_are_skipped_in_little_memory) {
    const ProgramRun plain = play(duel_shot_script);
    ASSERT_EQ(plain.exit_status, 0) << describe(plain);
    const IndexedPng plain_duel = read_indexed_png(folder / "duel.png");
    pad_with_extension_blocks(drive / "Spell1.gif");
    ASSERT_GT(fs::file_size(drive / "Spell1.gif"), 100u << 20);

    const ProgramRun padded = play(duel_shot_script);
    EXPECT_EQ(padded.exit_status, 0) << describe(padded);
    const IndexedPng padded_duel = read_indexed_png(folder / "duel.png");
    EXPECT_EQ(padded_duel.pixels, plain_duel.pixels) << "the same duel with the same sprites";
    EXPECT_EQ(padded_duel.palette, plain_duel.palette);
    if (!built_with_address_sanitizer()) {
        EXPECT_LT(padded.peak_memory_kb, 64 * 1024);
    }
    RecordProperty("peak_kb_plain", std::to_string(plain.peak_memory_kb));
    RecordProperty("peak_kb_padded", std::to_string(padded.peak_memory_kb));
}

}  // namespace
}  // namespace vornlisk::testing
