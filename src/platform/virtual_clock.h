#pragma once

#include <cstdint>

namespace vornlisk {

// The machine's time. It moves only at pacing points; the headless host lets
// it run free, the window host throttles it to the wall clock.
class VirtualClock {
public:
    static constexpr double ticks_per_second = 1193182.0 / 65536.0;  // 18.2065 Hz
    static constexpr std::int64_t ticks_per_day = 0x1800B0;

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
