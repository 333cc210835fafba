#pragma once

#include <cstdint>

#include "platform/timing.h"

namespace vornlisk {

// The machine's time. It moves only at pacing points; the headless host lets
// it run free, the window host throttles it to the wall clock.
class VirtualClock {
public:
    static constexpr double ticks_per_second = clock_ticks_per_second;
    static constexpr std::int64_t ticks_per_day = clock_ticks_per_day;

    std::int64_t now_ns() const { return now_ns_; }
    void advance(std::int64_t ns) { now_ns_ += ns; }

    // The time of day at virtual time 0, in seconds since midnight.
    std::int64_t start_of_day_seconds = 12 * 3600;

    // Ticks of the system clock since midnight at the current virtual time.
    std::int64_t ticks_since_midnight() const;
    // Ticks since virtual time 0: never falls back, for counting waits.
    std::int64_t ticks_elapsed() const;

private:
    std::int64_t now_ns_ = 0;
};

}  // namespace vornlisk
