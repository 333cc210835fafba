/*
 * Moves virtual time by hand and checks what the clock and the timing functions make of it, so no
 * result depends on real time passing. A TestMachine has to exist before seconds_since_midnight or
 * count_loop_pause is called, because both act on its clock and on the pacing points its host
 * counts.
 */
#include <gtest/gtest.h>

#include "platform/timing.h"
#include "support/test_machine.h"

namespace vornlisk::testing {
namespace {

MachineOptions starting_at(std::int64_t seconds) {
    MachineOptions options;
    options.start_of_day_seconds = seconds;
    return options;
}

TEST(VirtualClock, counts_ticks_of_the_timer_from_the_time_of_day) {
    TestMachine t(starting_at(12 * 3600));
    // 43200 s * 1193182 / 65536 is 786521.34, and the fraction is dropped.
    EXPECT_EQ(t.machine.clock.ticks_since_midnight(), 786521);
    t.machine.clock.advance(10'000'000'000);
    EXPECT_EQ(t.machine.clock.ticks_elapsed(), 182);
    EXPECT_EQ(t.machine.clock.ticks_since_midnight(), 786521 + 182);
}

TEST(VirtualClock, ticks_do_not_overflow_after_days_of_virtual_time) {
    TestMachine t(starting_at(0));
    const std::int64_t days = 400;
    // The product of these nanoseconds and 1193182 is about 4.1e22, far beyond 64 bits, so the
    // conversion cannot simply multiply first.
    t.machine.clock.advance(days * 86'400 * 1'000'000'000);
    EXPECT_EQ(t.machine.clock.ticks_elapsed(), days * 86'400 * 1'193'182 / 65'536);
    EXPECT_LT(t.machine.clock.ticks_since_midnight(), VirtualClock::ticks_per_day);
}

TEST(SecondsSinceMidnight, reads_the_tick_as_hundredths_and_takes_a_millisecond) {
    TestMachine t(starting_at(12 * 3600));
    // Tick 786521 began at 43199.981 s, which gives 43199.98 in hundredths.
    EXPECT_FLOAT_EQ(seconds_since_midnight(), 43199.98f);
    EXPECT_EQ(t.machine.clock.now_ns(), 1'000'000);
    EXPECT_EQ(t.host.pacing_points, 1u);
}

TEST(SecondsSinceMidnight, moves_in_steps_of_one_tick) {
    TestMachine t(starting_at(0));
    float last = seconds_since_midnight();
    int steps = 0;
    for (int ms = 1; ms < 1000; ++ms) {
        const float now = seconds_since_midnight();
        if (now != last) {
            ++steps;
            // Readings are in hundredths, so a step of 0.0549 s shows as 0.05 or 0.06.
            EXPECT_NEAR(now - last, 1.0 / VirtualClock::ticks_per_second, 0.011);
        }
        last = now;
    }
    // The readings span about one second, and a second holds 18.2 ticks.
    EXPECT_EQ(steps, 18);
}

TEST(SecondsSinceMidnight, falls_back_to_zero_at_midnight) {
    TestMachine t(starting_at(86'399));
    EXPECT_GT(seconds_since_midnight(), 86'398.0f);
    t.machine.clock.advance(2'000'000'000);
    EXPECT_LT(seconds_since_midnight(), 2.0f);
}

TEST(CountLoopPause, is_one_pacing_point_of_twenty_microseconds_a_count) {
    // A count of zero or less takes no time but still makes its pacing point.
    const struct {
        int speed_percent;
        std::int32_t counts;
        std::int64_t pause_ns;
    } cases[] = {{100, 1000, 20'000'000}, {200, 1000, 10'000'000}, {100, 0, 0}, {100, -5, 0}};
    for (const auto& c : cases) {
        MachineOptions options;
        options.speed_percent = c.speed_percent;
        TestMachine t(options);
        count_loop_pause(c.counts);
        EXPECT_EQ(t.machine.clock.now_ns(), c.pause_ns) << c.counts << " counts at " << c.speed_percent;
        EXPECT_EQ(t.host.pacing_points, 1u);
    }
}

}  // namespace
}  // namespace vornlisk::testing
