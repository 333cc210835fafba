#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/argb_frame.h"
#include "host/common/waiting.h"
#include "host/sdl/window_view.h"

namespace vornlisk {

// The window while it waits for something outside the game (the other
// player of a network game): a blank picture with a sign that says what is
// waited for and that Escape gives up. Escape, the window's closing and the
// stop signals (Ctrl+C, kill, the terminal closing) give up.
class WaitingScreen : public Waiting {
public:
    explicit WaitingScreen(WindowView& view) : view_(view) {}

    void show(std::string_view what) override;
    bool go_on() override;

private:
    void present();

    WindowView& view_;
    std::string what_;
    ArgbFrame frame_;
    bool gave_up_ = false;
    std::int64_t presented_wall_ns_ = 0;
};

}  // namespace vornlisk
