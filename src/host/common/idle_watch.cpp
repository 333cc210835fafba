#include "host/common/idle_watch.h"

#include <algorithm>

namespace vornlisk {

std::int64_t IdleWatch::idle_ns(std::int64_t wall_ns, std::optional<std::int64_t> due_wall_ns) const {
    if (wall_ns - last_change_wall_ns_ < still_before_idle_ns) return 0;
    const std::int64_t until_due = due_wall_ns ? *due_wall_ns - wall_ns : longest_ns_;
    return std::clamp<std::int64_t>(until_due, 0, longest_ns_);
}

void IdleWatch::woke(WallPacer& pacer, std::int64_t virtual_ns, std::int64_t wall_ns) {
    catch_up_to_ns_ = pacer.virtual_at(wall_ns);
    // A wake that comes late by less than the pacer lets a stall be is
    // caught up in full.
    if (catch_up_to_ns_ - virtual_ns > (longest_ns_ + WallPacer::behind_limit_ns) * pacer.rate()) {
        pacer.restart(virtual_ns, wall_ns);
        catch_up_to_ns_ = virtual_ns;
    }
}

}  // namespace vornlisk
