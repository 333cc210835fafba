#include "host/common/idle_watch.h"

#include <algorithm>

namespace vornlisk {

std::int64_t IdleWatch::idle_ns(std::int64_t wall_ns, std::optional<std::int64_t> due_wall_ns) const {
    if (wall_ns - last_change_wall_ns_ < still_before_idle_ns) return 0;
    const std::int64_t until_due = due_wall_ns ? *due_wall_ns - wall_ns : longest_idle_ns;
    return std::clamp<std::int64_t>(until_due, 0, longest_idle_ns);
}

}  // namespace vornlisk
