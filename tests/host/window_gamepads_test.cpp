// Two virtual gamepads play the game through the window host under Xvfb:
// they steer the pointer to New Game and click it, move and cast in the
// duel, one is pulled out while it holds a move and another plugged in,
// both cast until the duel ends, and "no" and any button end the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "data/records.h"
#include "host/common/game_run.h"
#include "host/common/shot_folder.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window_view.h"
#include "platform/machine.h"
#include "reliability/sanitizer_build.h"
#include "support/own_display.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

constexpr std::int64_t ms = 1'000'000;

// A virtual pad that the test holds like a player.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
        instance_ = SDL_JoystickInstanceID(joystick_);
    }
    void pull_out() {
        if (joystick_ == nullptr) return;
        // The index may have moved down since: find it by the instance.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) index_ = i;
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
    }
    ~VirtualPad() { pull_out(); }
    bool ready() const { return joystick_ != nullptr; }
    // What SDL has read of the buttons is what the window has been told:
    // notes from when each button has been read as it is now.
    void look(std::int64_t now) {
        if (joystick_ == nullptr) return;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const bool down = SDL_JoystickGetButton(joystick_, b) != 0;
            const auto at = static_cast<std::size_t>(b);
            if (down != read_down_[at]) {
                read_down_[at] = down;
                read_since_[at] = now;
            }
        }
    }
    // Whether the window has read the button as down (or up) for ns of
    // virtual time: a press it never read would be lost, as would a press
    // and release both made between two of its looks at the pads.
    bool read_for(SDL_GameControllerButton button, bool down, std::int64_t ns, std::int64_t now) const {
        const auto at = static_cast<std::size_t>(button);
        return read_down_[at] == down && now - read_since_[at] >= ns;
    }
    bool stick_read_still() const {
        return SDL_JoystickGetAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX) == 0 &&
               SDL_JoystickGetAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY) == 0;
    }
    void button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void stick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> read_down_{};
    std::array<std::int64_t, SDL_CONTROLLER_BUTTON_MAX> read_since_{};
};

// Whether a pad's coming or going still waits in SDL's queue, unread by
// the window.
bool pad_change_unread() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) >
           0;
}

// A stick push towards a target that far away: beyond the dead zone, all the
// way over for a long way.
Sint16 steer(int distance) {
    if (distance == 0) return 0;
    const int push = std::clamp(std::abs(distance) * 1500, 12000, 32767);
    return static_cast<Sint16>(distance < 0 ? -push : push);
}

// Plays the pads at the window host's pacing points, by what the game shows.
class PadPlayer : public Host {
public:
    enum class Phase { Menu, Clicked, DuelMove, PulledOut, PluggedIn, Casting, Answered, Restarted };

    PadPlayer(SdlHost& window, VirtualPad& first, VirtualPad& second)
        : window_(window), first_(first), second_(&second) {}

    void pace(Machine& machine) override {
        window_.pace(machine);
        drive(machine);
    }
    void program_ended(Machine& machine) override { window_.program_ended(machine); }

    Phase phase = Phase::Menu;
    int bryx_x_before_move = 0, bryx_x_held_move = 0, bryx_x_later = 0;
    bool kaldren_or_bryx_dead = false;
    int bryx_most_magic_spent = 0;  // after the new pad came in

private:
    void drive(Machine& machine) {
        const std::int64_t now = machine.clock.now_ns();
        const bool duel = machine.display.mode == ScreenMode::Graphics320x200;
        // Should a spilled key answer "yes", the game would start again.
        if (now > 600'000 * ms) machine.request_quit();
        // The window reads the pads by the wall clock, and the game may run
        // far ahead of its last look when it catches up after a stall: the
        // player goes by what the window has read, not by what it has set.
        first_.look(now);
        second_->look(now);
        switch (phase) {
            case Phase::Menu: {
                if (!machine.mouse.pointer_shown()) return;
                // New Game's box, as a player would find it with the stick.
                const int dx = 300 - machine.mouse.pointer_x(), dy = 90 - machine.mouse.pointer_y();
                if (std::abs(dx) > 4 || std::abs(dy) > 4) {
                    first_.stick(steer(dx), steer(dy));
                    still_since_ = -1;
                    return;
                }
                // Clicked once the stop has been read and the pointer's last
                // moves have reached the game.
                first_.stick(0, 0);
                if (!first_.stick_read_still()) return;
                if (still_since_ < 0) still_since_ = now;
                if (now - still_since_ < 50 * ms) return;
                first_.button(SDL_CONTROLLER_BUTTON_A, true);
                mark(now, Phase::Clicked);
                return;
            }
            case Phase::Clicked:
                if (first_.read_for(SDL_CONTROLLER_BUTTON_A, true, 100 * ms, now))
                    first_.button(SDL_CONTROLLER_BUTTON_A, false);
                if (!duel) return;
                bryx_x_before_move = bryx.x;
                second_->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
                mark(now, Phase::DuelMove);
                return;
            case Phase::DuelMove:
                if (!second_->read_for(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 1200 * ms, now)) return;
                // Pulled out with the d-pad still held.
                second_->pull_out();
                mark(now, Phase::PulledOut);
                return;
            case Phase::PulledOut:
                // Where BRYX stands when the window reads that the pad is gone.
                if (!removal_read_) {
                    if (pad_change_unread()) return;
                    bryx_x_held_move = bryx.x;
                    removal_read_ = now;
                }
                if (now - *removal_read_ < 1500 * ms) return;
                bryx_x_later = bryx.x;
                replacement_.emplace();
                second_ = &*replacement_;
                mark(now, Phase::PluggedIn);
                return;
            case Phase::PluggedIn:
                // Pressed once the window has taken the new pad in.
                if (pad_change_unread()) since_ = now;
                if (now - since_ < 300 * ms) return;
                first_.button(SDL_CONTROLLER_BUTTON_A, true);
                second_->button(SDL_CONTROLLER_BUTTON_A, true);
                mark(now, Phase::Casting);
                return;
            case Phase::Casting:
                bryx_most_magic_spent = std::max<int>(bryx_most_magic_spent, bryx.magic_spent);
                if (duel) return;
                kaldren_or_bryx_dead = kaldren.damage >= 44 || bryx.damage >= 44;
                // Held on for a moment into the question, then let go: east is "n".
                if (now - since_ < 200 * ms) {
                    if (!held_into_question_) since_ = now;
                    held_into_question_ = true;
                    return;
                }
                first_.button(SDL_CONTROLLER_BUTTON_A, false);
                second_->button(SDL_CONTROLLER_BUTTON_A, false);
                first_.button(SDL_CONTROLLER_BUTTON_B, true);
                mark(now, Phase::Answered);
                return;
            case Phase::Answered:
                if (kaldren.damage == 0 && bryx.damage == 0) {
                    phase = Phase::Restarted;
                    machine.request_quit();
                    return;
                }
                // Any button leaves the farewell.
                if (first_.read_for(SDL_CONTROLLER_BUTTON_B, true, 100 * ms, now))
                    first_.button(SDL_CONTROLLER_BUTTON_B, false);
                if (now - since_ < 1500 * ms) return;
                if (second_->read_for(SDL_CONTROLLER_BUTTON_Y, true, 100 * ms, now))
                    second_->button(SDL_CONTROLLER_BUTTON_Y, false);
                else if (second_->read_for(SDL_CONTROLLER_BUTTON_Y, false, 100 * ms, now))
                    second_->button(SDL_CONTROLLER_BUTTON_Y, true);
                return;
            case Phase::Restarted:
                return;
        }
    }
    void mark(std::int64_t now, Phase next) {
        phase = next;
        since_ = now;
    }

    SdlHost& window_;
    VirtualPad& first_;
    VirtualPad* second_;
    std::optional<VirtualPad> replacement_;
    std::int64_t since_ = 0;
    bool held_into_question_ = false;
    std::int64_t still_since_ = -1;
    std::optional<std::int64_t> removal_read_;
};

TEST(WindowGamepads, two_pads_play_the_menu_a_duel_to_its_end_and_the_farewell) {
    // The X11 and GL libraries keep memory until exit, which a sanitizer
    // build would report as ours: windows are tested in the plain build.
    if (testing::built_with_address_sanitizer()) GTEST_SKIP() << "a window test, for the plain build";
    const testing::OwnDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no Xvfb";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Under Xvfb no window manager gives the window the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        WindowView view;
        ASSERT_EQ(view.open({1, false, false}), "");
        AudioOutput audio;
        testing::TempFolder folder;
        ShotFolder shots;
        ASSERT_EQ(shots.open(folder.path()), "");
        const Settings settings;
        SdlHost window(view, audio, shots, nullptr, nullptr, settings);
        VirtualPad first, second;
        ASSERT_TRUE(first.ready() && second.ready()) << SDL_GetError();
        // F11 held: the intro and the duel go by at 8 times the wall clock.
        SDL_Event f11{};
        f11.type = SDL_KEYDOWN;
        f11.key.keysym.scancode = SDL_SCANCODE_F11;
        f11.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&f11);
        PadPlayer player(window, first, second);
        MachineOptions options;
        options.drive_a = std::filesystem::path(VORNLISK_SOURCE_DIR) / "drive_a";
        const int status = run_game(player, options);

        EXPECT_EQ(status, 0);
        EXPECT_EQ(player.phase, PadPlayer::Phase::Answered)
            << "the game did not end at the farewell; it stopped in phase " << static_cast<int>(player.phase);
        EXPECT_TRUE(player.kaldren_or_bryx_dead);
        // BRYX (the second pad) walked left with the d-pad held, and repeats.
        EXPECT_LE(player.bryx_x_held_move, player.bryx_x_before_move - 20);
        // Pulled out while holding: no move goes on.
        EXPECT_EQ(player.bryx_x_later, player.bryx_x_held_move);
        // The pad plugged in then plays BRYX: he casts.
        EXPECT_GT(player.bryx_most_magic_spent, 0);
    }
    SDL_Quit();
}

}  // namespace
}  // namespace vornlisk
