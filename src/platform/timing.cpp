/*
 * Turns pauses and clock readings into virtual time spent through the machine's pacing; a count of
 * zero or less still paces, with 0 ns.
 */
#include "platform/timing.h"

#include <cmath>

#include "platform/machine.h"

namespace vornlisk {

void count_loop_pause(std::int32_t counts) {
    Machine& m = machine();
    m.pace(counts > 0 ? counts * m.loop_count_ns() : 0);
}

float seconds_since_midnight() {
    Machine& m = machine();
    m.pace(1'000'000);
    // DOS turns the tick count into hours, minutes, seconds and hundredths.
    const auto hundredths = std::llround(static_cast<double>(m.clock.ticks_since_midnight()) * 100.0 /
                                         VirtualClock::ticks_per_second);
    // One tick is 5.49 hundredths, rounded to 5 and returned as 0.05.
    return static_cast<float>(static_cast<double>(hundredths / 100) +
                              static_cast<double>(hundredths % 100) / 100.0);
}

}  // namespace vornlisk
