#pragma once

#include <cstdint>

// The system clock's rate, and the pacing points of the game that are not
// reads of a key or the clock.
namespace vornlisk {

// The system clock ticks at 1193182 / 65536 Hz (18.2065 Hz) and its tick
// count falls back to 0 after a day of 0x1800B0 ticks, which is a little
// short of 86400 seconds.
inline constexpr double clock_ticks_per_second = 1193182.0 / 65536.0;
inline constexpr std::int64_t clock_ticks_per_day = 0x1800B0;
inline constexpr double clock_day_seconds = static_cast<double>(clock_ticks_per_day) / clock_ticks_per_second;

// An empty counting loop of `counts` counts: a pause of 20 microseconds a
// count at speed 100.
void count_loop_pause(std::int32_t counts);
// The time of day in seconds, in steps of one clock tick. Each reading takes
// one millisecond of virtual time.
float seconds_since_midnight();

}  // namespace vornlisk
