#pragma once

#include <cstdint>
#include <optional>

#include "host/common/wall_pacer.h"

namespace vornlisk {

// Lets a window or a page sleep while the game is still: nothing was
// delivered, shown or heard for a while. The virtual clock stands while the
// host sleeps. When it wakes, the game runs free up to the wall clock before
// the host looks at its input again, so that every pacing point and every
// virtual millisecond passes as it would have without the sleep, and input
// takes effect at the virtual time of its wall time.
class IdleWatch {
public:
    // How long nothing must have changed before the host sleeps.
    static constexpr std::int64_t still_before_idle_ns = 100'000'000;
    // The longest sleep of the window. What the game does on its own, after
    // a wait of its own (a screen's time running out), shows this much late
    // at most, and the catching up after a sleep stays short.
    static constexpr std::int64_t longest_idle_ns = 25'000'000;
    // The page's: each wake of a page costs more (a timer task, the game's
    // stack unwound and wound again through Asyncify).
    static constexpr std::int64_t longest_page_idle_ns = 50'000'000;

    explicit IdleWatch(std::int64_t longest_ns = longest_idle_ns) : longest_ns_(longest_ns) {}

    // Something changed at this wall time: input, the picture, the sound.
    void changed(std::int64_t wall_ns) { last_change_wall_ns_ = wall_ns; }
    // How long the host may sleep from wall_ns on: until its longest idle or
    // until due_wall_ns, when something is due then; 0 while not still.
    std::int64_t idle_ns(std::int64_t wall_ns, std::optional<std::int64_t> due_wall_ns = std::nullopt) const;

    // The host woke at wall_ns with the game at virtual_ns: the game runs
    // free up to the wall clock. Woken far later than it asked (the process
    // was stopped, the page hidden), the clocks part as after any stall and
    // the game does not race through the time it missed.
    void woke(WallPacer& pacer, std::int64_t virtual_ns, std::int64_t wall_ns);
    bool catching_up(std::int64_t virtual_ns) const { return virtual_ns < catch_up_to_ns_; }

private:
    std::int64_t longest_ns_;
    std::int64_t last_change_wall_ns_ = 0;
    std::int64_t catch_up_to_ns_ = 0;
};

}  // namespace vornlisk
