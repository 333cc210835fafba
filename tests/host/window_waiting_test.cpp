#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "host/common/stop_signals.h"
#include "host/sdl/waiting_screen.h"

namespace vornlisk {
namespace {

// A window of SDL's offscreen driver, which needs no display.
class WaitingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
        if (const std::string fault = view_.open({1, false, false}); !fault.empty()) GTEST_SKIP() << fault;
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        SDL_Quit();
    }
    WindowView view_;
};

SDL_Event key_down(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return event;
}

// What gives up a wait, and what does not: other keys, the window's own
// events.
TEST_F(WaitingWindow, escape_and_the_windows_closing_give_up_other_events_do_not) {
    struct Case {
        const char* name;
        SDL_Event event;
        bool goes_on;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    const Case cases[] = {{"Escape", key_down(SDL_SCANCODE_ESCAPE), false},
                          {"closing", quit, false},
                          {"Space", key_down(SDL_SCANCODE_SPACE), true},
                          {"exposed", exposed, true}};
    for (const Case& c : cases) {
        WaitingScreen waiting(view_);
        waiting.show("waiting for the other player on port 5000 (all addresses)");
        EXPECT_TRUE(waiting.go_on()) << c.name;
        SDL_Event event = c.event;
        SDL_PushEvent(&event);
        EXPECT_EQ(waiting.go_on(), c.goes_on) << c.name;
        // Once given up, a wait stays given up.
        if (!c.goes_on) {
            EXPECT_FALSE(waiting.go_on()) << c.name;
        }
    }
}

// Ctrl+C, kill and the terminal closing give up a wait; the handler acts
// once and leaves the signal's own action for the next one.
TEST_F(WaitingWindow, a_stop_signal_gives_up) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        sigaction(signal_number, nullptr, &before);
        catch_stop_signals();
        WaitingScreen waiting(view_);
        waiting.show("joining the game at 127.0.0.1:5000");
        EXPECT_TRUE(waiting.go_on());
        std::raise(signal_number);
        EXPECT_FALSE(waiting.go_on()) << signal_number;
        struct sigaction after {};
        sigaction(signal_number, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_DFL) << signal_number;
        for (const int other : {SIGINT, SIGTERM, SIGHUP}) sigaction(other, &before, nullptr);
    }
    EXPECT_FALSE(take_stop_request());
}

}  // namespace
}  // namespace vornlisk
