#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/common/argb_frame.h"
#include "host/common/computer_input.h"
#include "host/common/idle_watch.h"
#include "host/common/key_repeat.h"
#include "host/common/pending_input.h"
#include "host/common/screenshot_names.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/common/wall_pacer.h"
#include "host/net/lockstep.h"
#include "host/net/script_input.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/gamepads.h"
#include "host/sdl/hotkeys.h"
#include "host/sdl/keyboard_input.h"
#include "host/sdl/settings.h"
#include "host/sdl/window_clock.h"
#include "host/sdl/window_view.h"
#include "platform/display_state.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"

namespace vornlisk {

// The window host: at the pacing points it throttles the virtual clock to
// the wall clock, turns window events into keys and mouse events, queues the
// sound and presents the picture.
class SdlHost : public Host {
public:
    // How many times as fast as the wall clock the game runs while F11 is held.
    static constexpr int fast_forward_rate = 8;

    // recorder, script and lockstep may be null; the host uses them and the
    // shots folder (F12), it does not own them. With a lockstep (network
    // play) the player's keys and mouse go to it, a pause here or there
    // holds both games, F11 does nothing, and the lockstep records the input.
    // The settings give the keys and how held keys repeat.
    // With the computer (not in network play) its keys and clicks are
    // delivered and recorded beside the player's, and the player's duel
    // keys steer the mage it does not play. While the game is still the host
    // sleeps until an event or something due (IdleWatch), except in network
    // play, whose lockstep moves every virtual millisecond.
    SdlHost(WindowView& view, AudioOutput& audio, const ShotFolder& shots, ScriptRecorder* recorder,
            ScriptPlayer* script, const Settings& settings, Lockstep* lockstep = nullptr,
            ComputerInput* computer = nullptr, WindowClock& clock = system_window_clock());

    void pace(Machine& machine) override;
    void program_ended(Machine& machine) override;

    // What the game wrote to the console before it ended (a GIF reader
    // message, a run-time error), to show once the game is over.
    const std::vector<std::string>& ending_notes() const { return ending_notes_; }

private:
    // Holds the virtual clock to the wall clock, sleeping while the game is
    // still; then reads the window's events, queues the sound and presents.
    void throttle_and_look(Machine& machine);
    // How long the host may sleep now: 0 unless the game is still and
    // nothing of the host's own is due sooner.
    std::int64_t idle_ns(const Machine& machine, std::int64_t wall_ns) const;
    void pump_events(Machine& machine);
    void handle_event(const SDL_Event& event, Machine& machine);
    void handle_key_down(const SDL_KeyboardEvent& event, const Machine& machine);
    void handle_key_up(const SDL_KeyboardEvent& event);
    void run_hotkey(Hotkey hotkey, SDL_Scancode scancode);
    void handle_window_event(const SDL_WindowEvent& event);
    bool paused_here() const { return paused_by_key_ || minimised_; }
    bool paused() const { return paused_here() || (lockstep_ != nullptr && lockstep_->paused()); }
    // Hands this side's input to the lockstep, which gives the machine both
    // sides' input as it takes effect; the window stays alive meanwhile.
    void step_network(Machine& machine);
    void wait_for_network(Machine& machine);
    // Stands still at a pacing point while paused: the window is kept
    // up, F12 and the window's closing still act, the game waits.
    void hold_while_paused(Machine& machine);
    void handle_mouse(int window_x, int window_y, Machine& machine);
    // The pointer and the button word: the window's mouse and the gamepads'.
    void push_pointer(int x, int y);
    void move_pointer_by_pads(Machine& machine);
    void deliver_pending(Machine& machine);
    void deliver_locally(const PendingInput& input, Machine& machine);
    // The keys (with the repeats of held keys) and mouse events due now;
    // shots and the window's closing act here.
    std::vector<PendingInput> take_due_input(Machine& machine);
    void take_screenshot(Machine& machine);
    void present_if_due(Machine& machine, std::int64_t wall_ns);

    WindowView& view_;
    AudioOutput& audio_;
    ScriptRecorder* recorder_;
    ScriptPlayer* script_;
    Lockstep* lockstep_;
    ComputerInput* computer_;
    std::vector<PendingInput> computer_inputs_;
    std::optional<ScriptInput> script_input_;  // a --script in network play
    std::vector<NetInput> local_inputs_;
    bool network_paused_ = false;  // the lockstep held the game in a pause
    WallPacer pacer_;
    WindowClock& clock_;
    IdleWatch idle_;
    bool slept_ = false;  // since the last feed of the sound
    const ShotFolder& shots_;
    ScreenshotNames screenshot_names_;
    const Settings& settings_;
    HotkeyMap hotkeys_{settings_.keys.hotkey_bindings()};
    KeyboardInput keyboard_{settings_.keys, hotkeys_};
    KeyRepeater repeater_{settings_.repeat};
    // The mode the held keys were pressed in: a key held across a change of
    // mode repeats no more and counts again only when pressed anew.
    ScreenMode held_keys_mode_ = ScreenMode::Text80x25;

    bool paused_by_key_ = false;
    bool minimised_ = false;
    // The key held for fast-forward; its release ends it.
    std::optional<SDL_Scancode> fast_forward_key_;
    bool presented_paused_ = false;

    PendingInputs pending_;
    std::int64_t last_pace_ns_ = -1;
    std::int64_t last_pump_wall_ns_ = 0;
    std::int64_t last_present_wall_ns_ = 0;
    bool quit_recorded_ = false;
    std::vector<std::string> ending_notes_;

    int mouse_buttons_ = 0;  // as the window last reported them
    Gamepads pads_{settings_.first_pad};
    int pad_buttons_ = 0;                      // as the pads last gave them
    std::optional<PicturePoint> pointer_;      // where the pointer was last sent
    std::int64_t pads_moved_pointer_ns_ = -1;  // the virtual time of the pads' last pointer step
    bool system_cursor_shown_ = true;

    // What the last presented frame showed, to present again only on a change.
    std::optional<std::uint64_t> presented_generation_;
    bool presented_pointer_shown_ = false;
    int presented_pointer_x_ = 0, presented_pointer_y_ = 0;
    ScreenMode presented_mode_ = ScreenMode::Text80x25;
    std::vector<std::uint8_t> presented_pixels_;
    Palette presented_palette_{};
    bool window_changed_ = true;
    ArgbFrame frame_;
};

}  // namespace vornlisk
