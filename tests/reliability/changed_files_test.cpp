#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "flow/screen_cycle.h"
#include "platform/captured_ending.h"
#include "reliability/drive_folder.h"
#include "reliability/game_script.h"
#include "reliability/round_observer.h"
#include "reliability/scripted_machine.h"
#include "support/case_name.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;

struct FileChange {
    const char* name;
    std::function<void(const fs::path& file)> change;
    const char* error_output;  // how stderr starts
};

void PrintTo(const FileChange& change, std::ostream* out) { *out << change.name; }

const FileChange file_changes[] = {
    // The open creates it again, empty.
    {"vanishes", [](const fs::path& file) { fs::remove(file); }, "vornlisk: A:\\Kaldren2.gif ("},
    // The image data now runs out before its end code.
    {"shrinks", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 20); },
     "vornlisk: Illegal function call in "},
};

class ChangedBetweenGames : public ::testing::TestWithParam<FileChange> {};

// The first game is played with the file as it was; the second New Game
// reads it again and ends the program with the reader's or the report's
// message.
TEST_P(ChangedBetweenGames, second_game_reads_the_file_again_and_ends_with_its_fault) {
    TempFolder drive;
    copy_bundled_sprites(drive.path());
    const fs::path kaldren_file = drive / "Kaldren2.gif";
    const RoundScript script = whole_games_script(2);
    MachineOptions options;
    options.drive_a = drive.path();
    ScriptedMachine run(script.text, options);
    RoundObserver observer;
    run.host.on_pace = [&observer](Machine& m) { observer.see(m); };
    run.host.at_ms(script.round_start_ms[1] + 1000, [&](Machine&) { GetParam().change(kaldren_file); });

    const CapturedEnding ending = run_capturing_stderr(run_screen_cycle);
    EXPECT_EQ(ending.status, ExitStatus::Error);
    EXPECT_EQ(ending.error_output.rfind(GetParam().error_output, 0), 0u) << ending.error_output;
    EXPECT_EQ(observer.duels_ended(), 1) << "the first game is played to its end";
    EXPECT_TRUE(fs::exists(kaldren_file));
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedBetweenGames, ::testing::ValuesIn(file_changes),
                         vornlisk::testing::case_name);

}  // namespace
}  // namespace vornlisk::testing
