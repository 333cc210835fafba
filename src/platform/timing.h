#pragma once

#include <cstdint>

// Pacing points of the game that are not reads of a key or the clock.
namespace vornlisk {

// An empty counting loop of `counts` counts: a pause of 20 microseconds a
// count at speed 100.
void count_loop_pause(std::int32_t counts);
// The time of day in seconds, in steps of one clock tick. Each reading takes
// one millisecond of virtual time.
float seconds_since_midnight();

}  // namespace vornlisk
