#pragma once

#include <cstdint>
#include <optional>

namespace vornlisk {

// The steady wall clock that a window or a page paces by.
std::int64_t wall_clock_ns();

// Keeps the virtual clock from running ahead of the wall clock. The game
// polls without pause; when its virtual time is ahead, the host sleeps. When
// the game falls far behind (a heavy drawing step), the wall reference moves
// on, so that the game does not race to catch up.
class WallPacer {
public:
    static constexpr std::int64_t ahead_allowance_ns = 1'000'000;  // 1 ms
    static constexpr std::int64_t behind_limit_ns = 100'000'000;   // 100 ms

    // How long to sleep before going on, given both clocks now.
    std::int64_t sleep_ns(std::int64_t virtual_ns, std::int64_t wall_ns);

private:
    // wall time minus virtual time when both agree
    std::optional<std::int64_t> wall_offset_ns_;
};

}  // namespace vornlisk
