#pragma once

#include <cstdint>

namespace vornlisk {

// The wall clock the window paces by, and its two ways of waiting. The
// tests give a clock of their own, whose time moves only while it waits.
class WindowClock {
public:
    virtual ~WindowClock() = default;
    virtual std::int64_t now_ns() = 0;
    virtual void sleep(std::int64_t ns) = 0;
    // Waits until a window event is pending or the time has passed.
    virtual void wait_for_event(std::int64_t longest_ns) = 0;
};

// The steady clock and SDL's event queue.
WindowClock& system_window_clock();

}  // namespace vornlisk
