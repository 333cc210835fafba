/*
 * Paces by a reference moment at which both clocks agreed: the time each has run since then is
 * compared, in wall time.
 */
#include "host/common/wall_pacer.h"

#include <chrono>

namespace vornlisk {

std::int64_t wall_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t WallPacer::sleep_ns(std::int64_t virtual_ns, std::int64_t wall_ns) {
    if (!reference_) reference_ = Reference{virtual_ns, wall_ns};
    // At rate 4, 40 ms of virtual time after 6 ms of wall time is 10 - 6 = 4 ms ahead.
    const std::int64_t ahead_ns =
        (virtual_ns - reference_->virtual_ns) / rate_ - (wall_ns - reference_->wall_ns);
    if (ahead_ns > ahead_allowance_ns) return ahead_ns;
    // A smaller lag keeps the reference, so the game can still make it up.
    if (ahead_ns < -behind_limit_ns) reference_ = Reference{virtual_ns, wall_ns};
    return 0;
}

void WallPacer::set_rate(int virtual_per_wall, std::int64_t virtual_ns, std::int64_t wall_ns) {
    if (virtual_per_wall < 1) virtual_per_wall = 1;
    if (virtual_per_wall == rate_) return;
    rate_ = virtual_per_wall;
    // Without a new reference, the time already run would be divided by the new rate too.
    restart(virtual_ns, wall_ns);
}

}  // namespace vornlisk
