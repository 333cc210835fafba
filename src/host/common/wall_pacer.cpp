#include "host/common/wall_pacer.h"

#include <chrono>

namespace vornlisk {

std::int64_t wall_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t WallPacer::sleep_ns(std::int64_t virtual_ns, std::int64_t wall_ns) {
    if (!wall_offset_ns_) wall_offset_ns_ = wall_ns - virtual_ns;
    const std::int64_t ahead_ns = virtual_ns + *wall_offset_ns_ - wall_ns;
    if (ahead_ns > ahead_allowance_ns) return ahead_ns;
    if (ahead_ns < -behind_limit_ns) wall_offset_ns_ = wall_ns - virtual_ns;
    return 0;
}

}  // namespace vornlisk
