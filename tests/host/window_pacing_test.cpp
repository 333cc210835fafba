#include <gtest/gtest.h>

#include "host/common/wall_pacer.h"
#include "host/sdl/audio_queue_plan.h"
#include "support/case_name.h"

namespace vornlisk {
namespace {

constexpr std::int64_t ms = 1'000'000;

struct PaceStep {
    std::int64_t virtual_ns, wall_ns, expected_sleep_ns;
};

struct PacerCase {
    const char* name;
    std::vector<PaceStep> steps;
};

class WallPacerCases : public ::testing::TestWithParam<PacerCase> {};

TEST_P(WallPacerCases, sleeps_only_while_the_game_is_ahead_of_the_wall_clock) {
    WallPacer pacer;
    int step = 0;
    for (const PaceStep& s : GetParam().steps)
        EXPECT_EQ(pacer.sleep_ns(s.virtual_ns, s.wall_ns), s.expected_sleep_ns) << "step " << step++;
}

INSTANTIATE_TEST_SUITE_P(
    WindowPacing, WallPacerCases,
    ::testing::Values(
        // The clocks agree at the first pacing point, whatever their readings.
        PacerCase{"first_point_sets_the_reference", {{0, 5000 * ms, 0}, {5 * ms, 5000 * ms, 5 * ms}}},
        PacerCase{"ahead_within_a_millisecond_runs_on", {{0, 0, 0}, {ms, 0, 0}, {ms + 1, 0, ms + 1}}},
        PacerCase{"polling_game_sleeps_until_the_wall_catches_up",
                  {{0, 0, 0}, {250'000, 10'000, 0}, {2 * ms, 20'000, 2 * ms - 20'000}, {2 * ms, 2 * ms, 0}}},
        // A short stall is made up by running without sleep until level.
        PacerCase{"behind_a_little_catches_up",
                  {{0, 0, 0}, {ms, 60 * ms, 0}, {59 * ms, 60 * ms, 0}, {63 * ms, 60 * ms, 3 * ms}}},
        // A long stall moves the reference: the game does not race afterwards.
        PacerCase{"far_behind_moves_the_reference",
                  {{0, 0, 0}, {ms, 500 * ms, 0}, {11 * ms, 500 * ms, 10 * ms}}}),
    vornlisk::testing::case_name);

// A game that polls every 250 us of virtual time and spends work_ns of wall
// time per pass; the wall clock moves by that and by the pacer's sleeps.
struct SimulatedRun {
    WallPacer pacer;
    std::int64_t virtual_ns = 0, wall_ns = 0;

    void run_for_virtual(std::int64_t duration_ns, std::int64_t work_ns) {
        const std::int64_t end = virtual_ns + duration_ns;
        while (virtual_ns < end) {
            virtual_ns += 250'000;
            wall_ns += work_ns;
            wall_ns += pacer.sleep_ns(virtual_ns, wall_ns);
        }
    }
};

struct RateCase {
    int rate;
    std::int64_t work_ns;   // wall time of one loop pass
    double expected_ratio;  // virtual time over wall time
};

TEST(WindowPacing, virtual_time_runs_at_the_chosen_multiple_of_wall_time) {
    const RateCase cases[] = {
        {1, 1'000, 1.0},
        {8, 1'000, 8.0},
        {8, 30'000, 8.0},  // 250 us of game in 30 us of work: still held to 8 times
        {8, 50'000, 5.0},  // a machine too slow for 8 times runs as fast as it can
    };
    for (const RateCase& c : cases) {
        SimulatedRun run;
        run.run_for_virtual(100 * ms, c.work_ns);  // settled at the normal pace first
        run.pacer.set_rate(c.rate, run.virtual_ns, run.wall_ns);
        const std::int64_t virtual_start = run.virtual_ns, wall_start = run.wall_ns;
        run.run_for_virtual(14'000 * ms, c.work_ns);
        const double ratio = double(run.virtual_ns - virtual_start) / double(run.wall_ns - wall_start);
        EXPECT_NEAR(ratio, c.expected_ratio, c.expected_ratio * 0.01)
            << c.rate << "x, " << c.work_ns << " ns";
    }
}

TEST(WindowPacing, fast_forward_released_goes_back_to_the_wall_clock_without_racing_or_waiting) {
    SimulatedRun run;
    run.pacer.set_rate(8, run.virtual_ns, run.wall_ns);
    run.run_for_virtual(8'000 * ms, 1'000);
    run.pacer.set_rate(1, run.virtual_ns, run.wall_ns);
    const std::int64_t virtual_start = run.virtual_ns, wall_start = run.wall_ns;
    // The first pass after the release neither sleeps long nor is far behind.
    run.virtual_ns += 250'000;
    EXPECT_EQ(run.pacer.sleep_ns(run.virtual_ns, run.wall_ns), 0);
    run.run_for_virtual(1'000 * ms, 1'000);
    EXPECT_NEAR(double(run.virtual_ns - virtual_start), double(run.wall_ns - wall_start), double(ms));
}

TEST(WindowPacing, after_a_pause_the_game_goes_on_at_the_wall_clock_from_where_it_stood) {
    for (const bool restarted : {false, true}) {
        SimulatedRun run;
        run.run_for_virtual(100 * ms, 1'000);
        run.wall_ns += 50 * ms;  // paused: the wall clock went on alone
        if (restarted) run.pacer.restart(run.virtual_ns, run.wall_ns);
        run.virtual_ns += 5 * ms;
        // Without the restart the game would race through the 50 ms it missed.
        EXPECT_EQ(run.pacer.sleep_ns(run.virtual_ns, run.wall_ns) > 0, restarted);
    }
}

struct QueueCase {
    std::size_t queued, incoming, buffer;
    std::size_t silence, dropped;
};

TEST(WindowPacing, audio_queue_is_primed_when_empty_and_never_grows_past_three_buffers) {
    const QueueCase cases[] = {
        {0, 48, 256, 256, 0},      // start or underrun: one buffer of silence first
        {0, 0, 256, 0, 0},         // nothing new, nothing to prime
        {300, 48, 256, 0, 0},      // steady state
        {740, 48, 256, 0, 20},     // would pass 768 frames: the excess is dropped
        {768, 48, 256, 0, 48},     // full: all of it dropped
        {900, 48, 256, 0, 48},     // over full (the device was slow): still nothing added
        {0, 1000, 256, 256, 488},  // a long slice after a stall: silence plus the newest frames
    };
    for (const QueueCase& c : cases) {
        const AudioQueuePlan plan = plan_audio_queue(c.queued, c.incoming, c.buffer);
        EXPECT_EQ(plan.silence_frames, c.silence) << c.queued << " + " << c.incoming;
        EXPECT_EQ(plan.dropped_frames, c.dropped) << c.queued << " + " << c.incoming;
    }
}

}  // namespace
}  // namespace vornlisk
