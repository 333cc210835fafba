/*
 * Plays scripted rounds inside the test process and, in a shorter run, through the built binary
 * under valgrind, to catch memory or open files that pile up from round to round. Each case
 * supplies a function that builds the script for a given number of rounds. In the process, a
 * RoundObserver is shown the machine at each on_pace call, and its menu samples are compared once
 * the run has ended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>

#include "flow/screen_cycle.h"
#include "reliability/game_script.h"
#include "reliability/round_observer.h"
#include "reliability/sanitizer_build.h"
#include "reliability/scripted_machine.h"
#include "support/case_name.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

constexpr long one_megabyte_kb = 1024;

struct LongRunCase {
    const char* name;
    RoundScript (*script)(int rounds);
    int rounds;          // in the in-memory run
    int checked_rounds;  // under memcheck, which is some fifty times slower
    // Tells the in-memory run whether to expect one game and one duel per round, or 0 of both.
    bool plays_games;
};

const LongRunCase long_run_cases[] = {
    {"whole_games", whole_games_script, 200, 10, true},
    {"information_visits", information_visits_script, 200, 10, false},
};

void PrintTo(const LongRunCase& c, std::ostream* out) { *out << c.name; }

class LongRun : public ::testing::TestWithParam<LongRunCase> {};

MachineOptions bundled_drive() {
    MachineOptions options;
    options.drive_a = VORNLISK_SOURCE_DIR "/drive_a";
    return options;
}

// Every round is played to its end, and the memory and the open files after
// the first round are what they are after the last.
TEST_P(LongRun, memory_and_open_files_stay_level_from_the_first_round_to_the_last) {
    const LongRunCase& c = GetParam();
    const RoundScript script = c.script(c.rounds);
    RoundObserver observer;
    ScriptedMachine run(script.text, bundled_drive());
    // The hook holds observer by reference, so observer is declared before run and outlives it.
    run.host.on_pace = [&observer](Machine& m) { observer.see(m); };
    EXPECT_EQ(run_until_end(run_screen_cycle), ExitStatus::Normal);

    // The first sample comes before any round, so 200 rounds give 201 menus. A failure ends the
    // test here, before the indexing below relies on those samples.
    ASSERT_EQ(observer.menus_reached(), c.rounds + 1) << "every round and the last one reach the menu";
    EXPECT_EQ(observer.games_started(), c.plays_games ? c.rounds : 0);
    EXPECT_EQ(observer.duels_ended(), c.plays_games ? c.rounds : 0);
    for (const UsageSample& sample : observer.at_menu())
        EXPECT_EQ(sample.open_files, observer.at_menu().front().open_files);
    // AddressSanitizer keeps freed blocks in quarantine, so resident memory can grow without a
    // leak.
    if (built_with_address_sanitizer()) return;
    // Index 1 is the menu after round one, so what the first round loads once does not count as
    // growth.
    const UsageSample& first = observer.at_menu()[1];
    const UsageSample& last = observer.at_menu().back();
    // With 200 rounds, 199 lie between the two samples: growth of 6 KiB a round adds up to 1194
    // KiB and fails.
    EXPECT_LT(std::labs(last.resident_kb - first.resident_kb), one_megabyte_kb)
        << "resident after the first round " << first.resident_kb << " KiB, after the last "
        << last.resident_kb;
    EXPECT_LT(last.peak_resident_kb - first.peak_resident_kb, one_megabyte_kb)
        << "peak after the first round " << first.peak_resident_kb << " KiB, after the last "
        << last.peak_resident_kb;
    RecordProperty("resident_kb_after_first", std::to_string(first.resident_kb));
    RecordProperty("resident_kb_after_last", std::to_string(last.resident_kb));
    RecordProperty("peak_kb_after_first", std::to_string(first.peak_resident_kb));
    RecordProperty("peak_kb_after_last", std::to_string(last.peak_resident_kb));
}

// The same rounds through the built binary under valgrind's memcheck.
TEST_P(LongRun, memcheck_finds_no_error_and_no_leak) {
    if (built_with_address_sanitizer())
        GTEST_SKIP() << "memcheck cannot run a binary built with AddressSanitizer";
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "valgrind is not installed";
    const LongRunCase& c = GetParam();
    TempFolder folder;
    std::ofstream(folder / "script.txt", std::ios::binary) << c.script(c.checked_rounds).text;
    // Valgrind passes on the program's own exit status unless it found errors, when it returns 1.
    // With all leak kinds counted as errors, even blocks still reachable at exit do that.
    const ProgramRun run =
        run_command({"valgrind", "--error-exitcode=1", "--leak-check=full", "--errors-for-leak-kinds=all",
                     VORNLISK_BINARY, "--headless", "--script", "script.txt", "--drive-a",
                     VORNLISK_SOURCE_DIR "/drive_a"},
                    folder.path(), std::chrono::minutes(10));
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    EXPECT_NE(run.err.find("ERROR SUMMARY: 0 errors"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("All heap blocks were freed"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Rounds, LongRun, ::testing::ValuesIn(long_run_cases), vornlisk::testing::case_name);

}  // namespace
}  // namespace vornlisk::testing
