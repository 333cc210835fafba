#pragma once

#include <cstdint>
#include <optional>

namespace vornlisk {

// The steady wall clock that a window or a page paces by.
std::int64_t wall_clock_ns();

// Keeps the virtual clock from running ahead of the wall clock, or of a
// whole multiple of it while fast-forwarding. The game polls without pause;
// when its virtual time is ahead, the host sleeps. When the game falls far
// behind (a heavy drawing step), the reference moves on, so that the game
// does not race to catch up.
class WallPacer {
public:
    static constexpr std::int64_t ahead_allowance_ns = 1'000'000;  // 1 ms of wall time
    static constexpr std::int64_t behind_limit_ns = 100'000'000;   // 100 ms of wall time

    // How long to sleep before going on, given both clocks now.
    std::int64_t sleep_ns(std::int64_t virtual_ns, std::int64_t wall_ns);

    // From the clocks' readings now on, virtual time runs this many times
    // as fast as wall time (at least 1; 1 normally).
    void set_rate(int virtual_per_wall, std::int64_t virtual_ns, std::int64_t wall_ns);
    int rate() const { return rate_; }
    // The virtual time that the wall clock's reading stands for: where the
    // game would be at that moment had it been paced all along (0 before
    // the first pacing point).
    std::int64_t virtual_at(std::int64_t wall_ns) const {
        return reference_ ? reference_->virtual_ns + (wall_ns - reference_->wall_ns) * rate_ : 0;
    }
    // The clocks went apart on purpose (a pause): they agree again at these
    // readings, so that the game neither races to catch up nor waits.
    void restart(std::int64_t virtual_ns, std::int64_t wall_ns) {
        reference_ = Reference{virtual_ns, wall_ns};
    }

private:
    struct Reference {
        std::int64_t virtual_ns, wall_ns;
    };
    std::optional<Reference> reference_;  // a moment at which both clocks agreed
    int rate_ = 1;
};

}  // namespace vornlisk
