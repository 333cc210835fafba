#include "platform/sound.h"

#include <cmath>

#include "platform/machine.h"
#include "platform/program_ending.h"

namespace vornlisk {

// The tone before is waited for until its very end, so that tones follow each
// other back to back with no gap and no overlap.
void play_tone(int frequency_hz, float duration_ticks) {
    constexpr int lowest_hz = 37, highest_hz = 32767;
    constexpr float longest_ticks = 65535;
    if (frequency_hz < lowest_hz || frequency_hz > highest_hz || !(duration_ticks >= 0) ||
        duration_ticks > longest_ticks)
        run_time_error("Illegal function call");
    Machine& m = machine();
    m.wait_until(m.speaker.busy_until_ns(), [] { return false; });
    const std::int64_t start_ns = m.clock.now_ns();
    const auto duration_ns = std::llround(duration_ticks / VirtualClock::ticks_per_second * 1e9);
    m.speaker.start_tone({start_ns, start_ns + duration_ns, frequency_hz});
}

}  // namespace vornlisk
