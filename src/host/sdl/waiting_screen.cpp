#include "host/sdl/waiting_screen.h"

#include <SDL.h>

#include "host/common/stop_signals.h"
#include "host/common/wall_pacer.h"

namespace vornlisk {

namespace {

// The size of the blank picture: the text mode's, which the game opens with.
constexpr int picture_width = 640, picture_height = 350;
// Shown again this often even when nothing asked for it, so that a
// compositor that lost the window's content gets it back.
constexpr std::int64_t present_interval_ns = 500'000'000;
constexpr std::string_view give_up_line = "Escape: give up";

}  // namespace

void WaitingScreen::show(std::string_view what) {
    what_ = what;
    present();
}

bool WaitingScreen::go_on() {
    SDL_Event event;
    bool window_changed = false;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) gave_up_ = true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) gave_up_ = true;
        if (event.type == SDL_WINDOWEVENT) window_changed = true;
    }
    if (take_stop_request()) gave_up_ = true;
    if (!gave_up_ && (window_changed || wall_clock_ns() - presented_wall_ns_ >= present_interval_ns))
        present();
    return !gave_up_;
}

void WaitingScreen::present() {
    frame_.width = picture_width;
    frame_.height = picture_height;
    frame_.pixels.assign(static_cast<std::size_t>(picture_width) * picture_height, 0xFF000000u);
    const std::string_view lines[] = {what_, "", give_up_line};
    draw_sign(frame_, lines);
    view_.present(frame_);
    presented_wall_ns_ = wall_clock_ns();
}

}  // namespace vornlisk
