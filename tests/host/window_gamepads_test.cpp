// Two virtual gamepads play the game through the window host under Xvfb:
// they steer the pointer to New Game and click it, move and cast in the
// duel, one is pulled out while it holds a move and another plugged in,
// both cast until the duel ends, and "no" and any button end the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
};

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
        switch (phase) {
            case Phase::Menu: {
                if (!machine.mouse.pointer_shown()) return;
                // New Game's box, as a player would find it with the stick.
                const int dx = 300 - machine.mouse.pointer_x(), dy = 90 - machine.mouse.pointer_y();
                if (std::abs(dx) > 4 || std::abs(dy) > 4) {
                    first_.stick(steer(dx), steer(dy));
                    return;
                }
                first_.stick(0, 0);
                first_.button(SDL_CONTROLLER_BUTTON_A, true);
                mark(now, Phase::Clicked);
                return;
            }
            case Phase::Clicked:
                if (now - since_ > 100 * ms) first_.button(SDL_CONTROLLER_BUTTON_A, false);
                if (!duel) return;
                bryx_x_before_move = bryx.x;
                second_->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
                mark(now, Phase::DuelMove);
                return;
            case Phase::DuelMove:
                if (now - since_ < 1200 * ms) return;
                // Pulled out with the d-pad still held.
                bryx_x_held_move = bryx.x;
                second_->pull_out();
                mark(now, Phase::PulledOut);
                return;
            case Phase::PulledOut:
                if (now - since_ < 1500 * ms) return;
                bryx_x_later = bryx.x;
                replacement_.emplace();
                second_ = &*replacement_;
                mark(now, Phase::PluggedIn);
                return;
            case Phase::PluggedIn:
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
                if (now - since_ > 100 * ms) first_.button(SDL_CONTROLLER_BUTTON_B, false);
                if (now - since_ > 1500 * ms)
                    second_->button(SDL_CONTROLLER_BUTTON_Y, (now / (200 * ms)) % 2 == 0);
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
