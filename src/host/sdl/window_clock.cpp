#include "host/sdl/window_clock.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "host/common/wall_pacer.h"

namespace vornlisk {

namespace {

class SystemWindowClock : public WindowClock {
public:
    std::int64_t now_ns() override { return wall_clock_ns(); }
    void sleep(std::int64_t ns) override { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }
    void wait_for_event(std::int64_t longest_ns) override {
        // SDL waits in whole milliseconds: rounded up, so that a short wait
        // is not a look that returns at once, again and again.
        SDL_WaitEventTimeout(nullptr, static_cast<int>((longest_ns + 999'999) / 1'000'000));
    }
};

}  // namespace

WindowClock& system_window_clock() {
    static SystemWindowClock clock;
    return clock;
}

}  // namespace vornlisk
