#include <gtest/gtest.h>

#include "flow/screen_cycle.h"
#include "reliability/game_script.h"
#include "reliability/round_observer.h"
#include "reliability/scripted_machine.h"

namespace vornlisk::testing {
namespace {

constexpr std::int64_t seconds_per_day = 24 * 3600;

// The clock falls back to 0 at midnight: whatever screen is running then,
// the intro, the tune, the menu or the duel, the games go on to their end.
class AcrossMidnight : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(AcrossMidnight, two_whole_games_play_to_their_end) {
    MachineOptions options;
    options.drive_a = VORNLISK_SOURCE_DIR "/drive_a";
    options.start_of_day_seconds = seconds_per_day - GetParam();
    ScriptedMachine run(whole_games_script(2).text, options);
    RoundObserver observer;
    run.host.on_pace = [&observer](Machine& m) { observer.see(m); };
    EXPECT_EQ(run_until_end(run_screen_cycle), ExitStatus::Normal);
    EXPECT_EQ(observer.duels_ended(), 2);
    EXPECT_EQ(observer.menus_reached(), 3);
}

// Seconds before midnight at the start: midnight falls in the intro, in the
// tune, at the menu and in the first duel.
INSTANTIATE_TEST_SUITE_P(SecondsBefore, AcrossMidnight, ::testing::Values(3, 9, 14, 20),
                         [](const auto& case_info) { return std::to_string(case_info.param) + "_s_before"; });

}  // namespace
}  // namespace vornlisk::testing
