#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/argb_frame.h"
#include "host/common/computer_input.h"
#include "host/common/duel_controls.h"
#include "host/common/idle_watch.h"
#include "host/common/key_repeat.h"
#include "host/common/pad_controls.h"
#include "host/common/pending_input.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/common/wall_pacer.h"
#include "host/net/lockstep.h"
#include "host/net/script_input.h"
#include "host/web/browser_keys.h"
#include "platform/display_state.h"
#include "platform/host.h"

namespace vornlisk {

// The page host: at the pacing points it throttles the virtual clock to the
// browser's frames, hands the page's input to the machine at whole virtual
// milliseconds, and gives the page the picture and the sound. The page's
// event handlers run while the game waits for a frame and call the input
// methods. While the game is still it waits for the page's input instead of
// frames, as the window does (IdleWatch).
class WebHost : public Host {
public:
    // How many times as fast as the wall clock the game runs while F11 is held.
    static constexpr int fast_forward_rate = 8;

    // script may be empty: the game then takes the player's input only.
    // screenshots_taken counts the page's screenshots across games, so that
    // their names go on from one game to the next. With the computer its
    // keys and clicks go beside the player's, and the player's duel keys
    // steer the mage it does not play.
    WebHost(std::optional<Script> script, int& screenshots_taken,
            std::optional<ComputerInput> computer = std::nullopt);

    void pace(Machine& machine) override;
    void program_ended(Machine& machine) override;

    // Whether the key went to the game or was one of the page's hotkeys (the
    // page then keeps it to itself). A held key repeats in virtual time, as
    // in the window, so that both players can hold theirs; the browser's own
    // repeats are left out. The hotkeys are the window's: F9 (the window's
    // F12) a screenshot, Pause to pause and go on, F11 held to fast-forward.
    bool key_down(const BrowserKey& key);
    void key_up(std::string_view code);
    // The page lost the keyboard: no key stays held, F11 included.
    void release_keys() {
        fast_forward_ = false;
        pending_.push_release_all();
    }
    // A mouse event at (x, y) of a picture shown width x height page pixels.
    void mouse(double x, double y, double width, double height, int buttons);
    bool paused() const { return paused_; }
    // A finger on the picture went down (or moved) or up at (x, y): the
    // left button there. Outside the duel and the play-again question its
    // touch is also a press of Space, so that the information pages turn.
    void touch(double x, double y, double width, double height, bool down);

    // Which mages the person's own controls steer in the duel: the page's
    // on-screen controls, the first and the second gamepad.
    void steer(Duellist controls, Duellist first_pad, Duellist second_pad);
    // An on-screen control went down or up: in the duel a held key of the
    // steered mage's action, repeating as a held key does.
    void control(DuelAction action, bool down);
    // The answer to the play-again question, typed with its Enter.
    void answer(bool yes);
    // A gamepad's button or left stick axis (-1 to 1) changed; a pad gone
    // lets go of all it held.
    void pad_button(int pad, PadButton button, bool down);
    void pad_axis(int pad, PadAxis axis, double value);
    void pad_gone(int pad);
    void screenshot() { pending_.push_shot(); }
    void quit() { pending_.push_quit(); }
    // The session so far as a script that plays it again.
    std::string recording() const { return record_text_.str(); }

    // What the page's controls work on; the page hears of every change.
    enum class Scene { Other, Duel, Question };

    // An online game: the player's input (and the script's) goes to the
    // lockstep, which hands both sides' to the game.
    void play_online(Lockstep& lockstep);
    ScriptRecorder* recorder() { return &recorder_; }
    // The tab is hidden (or shown again): online both sides pause meanwhile.
    void set_hidden(bool hidden) { hidden_ = hidden; }

private:
    void step_network(Machine& machine);
    void wait_for_network(Machine& machine);
    void take_shots_and_quit(Machine& machine);
    // Gives the page the sound and the picture and waits for the next frame;
    // with idle_ns, unless the sound or the picture changed, for the page's
    // next input or that long instead. Whether it waited so.
    bool wait_for_frame(Machine& machine, std::int64_t idle_ns);
    // How long the page may wait without a frame: 0 unless the game is still.
    std::int64_t idle_ns(const Machine& machine, std::int64_t wall_ns) const;
    // Stands still while paused: the picture shows the sign, shots and the
    // game's end still act.
    void hold_while_paused(Machine& machine);
    void follow_scene(const Machine& machine);
    void move_pointer_by_pads(Machine& machine);
    void push_pointer(int x, int y);
    void follow_pad_buttons();
    void deliver_pending(Machine& machine);
    void deliver_key(Machine& machine, const KeyPress& key);
    void deliver_person_key(Machine& machine, const KeyPress& key);
    void deliver_mouse(Machine& machine, const PendingInput& input);
    HeldKeyId held_key_of(std::string_view code);
    void take_screenshot(Machine& machine);
    // Whether a new picture went to the page.
    bool present_if_changed(Machine& machine);
    // Whether the sound since the last feed was more than silence.
    bool feed_audio(Machine& machine);
    void post_silence();

    std::optional<ScriptPlayer> script_;
    Lockstep* lockstep_ = nullptr;
    std::optional<ScriptInput> script_input_;
    std::vector<NetInput> local_inputs_;
    bool hidden_ = false;
    bool network_paused_ = false;  // the lockstep stood still in this step
    std::optional<ComputerInput> computer_;
    std::vector<PendingInput> computer_inputs_;
    std::ostringstream record_text_;
    ScriptRecorder recorder_{record_text_};
    bool quit_recorded_ = false;
    WallPacer pacer_;
    IdleWatch idle_{IdleWatch::longest_page_idle_ns};
    PendingInputs pending_;
    KeyRepeater repeater_;
    std::vector<std::string> held_codes_;  // a held key's id is its place here
    ScreenMode held_keys_mode_ = ScreenMode::Text80x25;
    int& screenshots_taken_;
    bool paused_ = false;
    bool fast_forward_ = false;
    bool presented_paused_ = false;

    std::int64_t last_pace_ns_ = -1;
    std::int64_t next_wall_look_ns_ = 0;
    std::int64_t last_frame_wall_ns_ = 0;
    // The mode's size, for the mouse events that come between two pacing points.
    int picture_width_ = 640, picture_height_ = 350;

    Scene scene_ = Scene::Other;
    Duellist controls_mage_ = Duellist::Kaldren;
    PadControls pads_{Duellist::Kaldren, Duellist::Bryx};
    std::optional<PicturePoint> pointer_;  // where the page and the pads last put it
    int mouse_buttons_ = 0;                // the page's mouse (or finger)
    int pad_buttons_ = 0;
    std::int64_t pads_moved_pointer_ns_ = -1;  // the virtual time of the pads' last pointer step

    std::optional<std::uint64_t> presented_generation_;
    bool presented_pointer_shown_ = false;
    int presented_pointer_x_ = 0, presented_pointer_y_ = 0;
    std::optional<ScreenMode> presented_mode_;
    Palette presented_palette_{};
    std::array<DisplayState::TextCell, 80 * 25> presented_cells_{};
    std::vector<std::uint8_t> presented_picture_;
    ArgbFrame frame_;
    std::vector<std::uint32_t> rgba_;
    std::vector<std::int16_t> samples_;
    std::size_t unposted_silence_ = 0;  // samples of silence not yet given to the page
};

// The picture of a frame as the page's canvas takes it: R, G, B, A bytes.
void to_rgba(const ArgbFrame& frame, std::vector<std::uint32_t>& rgba);

}  // namespace vornlisk
