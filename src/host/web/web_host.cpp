#include "host/web/web_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/common/indexed_frame.h"
#include "host/common/input_delivery.h"
#include "host/common/picture_layout.h"
#include "host/web/page_calls.h"
#include "platform/audio_mixer.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
// The wall clock is looked at once per virtual millisecond at most.
constexpr std::int64_t wall_look_interval_ns = ns_per_ms;
// A game that cannot keep up still lets the page draw and take input.
constexpr std::int64_t longest_turn_ns = 16 * ns_per_ms;

// The picture of the display as a shot takes it: the mode's own size,
// without the mouse pointer.
void save_picture(const DisplayState& display, const std::string& name, std::vector<std::uint32_t>& rgba) {
    ArgbFrame frame;
    convert_to_argb(render_frame(display), frame);
    to_rgba(frame, rgba);
    vornlisk_page_save_png(name.c_str(), reinterpret_cast<const std::uint8_t*>(rgba.data()), frame.width,
                           frame.height);
}

// Eight bytes at a time: the C library's byte loop makes the look at a
// still menu's picture, many times a second, the page's largest cost.
bool same_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= a.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) return false;
    }
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(),
                      b.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

void to_rgba(const ArgbFrame& frame, std::vector<std::uint32_t>& rgba) {
    rgba.resize(frame.pixels.size());
    // 0xAARRGGBB to the bytes R, G, B, A of a little-endian word.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint32_t argb = frame.pixels[i];
        rgba[i] = (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
    }
}

WebHost::WebHost(std::optional<Script> script, int& screenshots_taken, std::optional<ComputerInput> computer)
    : computer_(std::move(computer)), screenshots_taken_(screenshots_taken) {
    if (script)
        script_.emplace(std::move(*script), [this](const DisplayState& display, const std::string& name) {
            save_picture(display, name, rgba_);
        });
}

void WebHost::pace(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    // After an idle wait the game runs free up to the wall clock before the
    // page's input is delivered, so that it takes effect at its wall time.
    if (!idle_.catching_up(now) && now >= next_wall_look_ns_) {
        next_wall_look_ns_ = now + wall_look_interval_ns;
        std::int64_t wall = wall_clock_ns();
        pacer_.set_rate(fast_forward_ ? fast_forward_rate : 1, now, wall);
        while (pacer_.sleep_ns(now, wall) > 0 || wall - last_frame_wall_ns_ >= longest_turn_ns) {
            const bool idled = wait_for_frame(machine, idle_ns(machine, wall));
            wall = wall_clock_ns();
            last_frame_wall_ns_ = wall;
            if (idled) {
                // Woken by input, the game goes on at once, a millisecond
                // ahead at most; woken by the time, it catches up first.
                idle_.woke(pacer_, now, wall);
                break;
            }
        }
    }
    if (last_pace_ns_ < now / ns_per_ms * ns_per_ms && lockstep_ != nullptr) {
        follow_scene(machine);
        move_pointer_by_pads(machine);
        step_network(machine);
    } else if (last_pace_ns_ < now / ns_per_ms * ns_per_ms) {
        follow_scene(machine);
        move_pointer_by_pads(machine);
        deliver_pending(machine);
        if (script_) script_->run_due_commands(machine);
        // Held where input is delivered, as in the window, so that a shot
        // taken while paused shows what one at this virtual time shows.
        if (paused_) hold_while_paused(machine);
    }
    last_pace_ns_ = now;
}

// The shots and the closing of the page act at once while the game stands
// still (paused, or waiting for the other side).
void WebHost::take_shots_and_quit(Machine& machine) {
    for (const PendingInput& input : pending_.take_shots_and_quit()) {
        if (input.kind == PendingInput::Kind::Shot) {
            take_screenshot(machine);
        } else {
            if (!quit_recorded_) recorder_.record_quit(machine.clock.now_ns());
            quit_recorded_ = true;
            machine.request_quit();
        }
    }
}

// Online the lockstep steps every virtual millisecond: the page never idles.
std::int64_t WebHost::idle_ns(const Machine& machine, std::int64_t wall_ns) const {
    if (lockstep_ != nullptr || fast_forward_ || paused_ || !pending_.empty() || repeater_.holds_any())
        return 0;
    std::optional<std::int64_t> due_wall_ns;
    if (script_) {
        const std::int64_t now = machine.clock.now_ns();
        due_wall_ns = wall_ns + std::max<std::int64_t>(script_->next_due_ns(now) - now, 0);
    }
    return idle_.idle_ns(wall_ns, due_wall_ns);
}

void WebHost::hold_while_paused(Machine& machine) {
    while (paused_ && !machine.quit_requested()) {
        present_if_changed(machine);
        vornlisk_page_wait_frame();
        take_shots_and_quit(machine);
    }
    pacer_.restart(machine.clock.now_ns(), wall_clock_ns());
    last_frame_wall_ns_ = wall_clock_ns();
    present_if_changed(machine);
}

void WebHost::play_online(Lockstep& lockstep) {
    lockstep_ = &lockstep;
    if (script_) script_input_.emplace(*script_);
}

void WebHost::step_network(Machine& machine) {
    local_inputs_.clear();
    deliver_pending(machine);
    if (script_input_) script_input_->take_due(machine.clock.now_ns(), local_inputs_);
    lockstep_->set_paused(paused_ || hidden_);
    lockstep_->set_while_waiting([this, &machine] { wait_for_network(machine); });
    lockstep_->step(machine, local_inputs_);
    if (script_input_) script_input_->after_step(machine, &recorder_, quit_recorded_);
    // After a pause the game goes on from where it stood, not at a run.
    if (network_paused_) pacer_.restart(machine.clock.now_ns(), wall_clock_ns());
    network_paused_ = false;
}

// While the lockstep waits for the other side or for a pause to end, the
// page goes on showing the picture and taking shots, and may be closed.
void WebHost::wait_for_network(Machine& machine) {
    take_shots_and_quit(machine);
    if (machine.quit_requested()) lockstep_->leave();
    lockstep_->set_paused(paused_ || hidden_);
    if (lockstep_->paused()) network_paused_ = true;
    present_if_changed(machine);
}

void WebHost::program_ended(Machine& machine) {
    if (lockstep_ != nullptr) lockstep_->program_ended(machine, quit_recorded_);
    if (!quit_recorded_) recorder_.record_quit(machine.clock.now_ns());
    quit_recorded_ = true;
    feed_audio(machine);
    post_silence();
    present_if_changed(machine);
}

bool WebHost::wait_for_frame(Machine& machine, std::int64_t idle_ns) {
    const bool heard = feed_audio(machine);
    const bool shown = present_if_changed(machine);
    if (heard || shown) {
        idle_.changed(wall_clock_ns());
        idle_ns = 0;
    }
    if (idle_ns == 0) {
        vornlisk_page_wait_frame();
        return false;
    }
    vornlisk_page_wait_idle(static_cast<int>((idle_ns + ns_per_ms - 1) / ns_per_ms));
    return true;
}

bool WebHost::key_down(const BrowserKey& key) {
    if (key.code == "F9") {
        if (!key.repeat) pending_.push_shot();
        return true;
    }
    if (key.code == "F11") {
        fast_forward_ = true;
        return true;
    }
    if (key.code == "Pause" && !key.ctrl) {
        if (!key.repeat) paused_ = !paused_;
        return true;
    }
    const std::optional<KeyPress> press = browser_key_press(key);
    // While paused the game takes no keys; the page still keeps them.
    if (press && !key.repeat && !paused_)
        pending_.push_key(*press, press->modifier_only ? std::nullopt : std::optional(held_key_of(key.code)));
    return press && !press->modifier_only;
}

void WebHost::key_up(std::string_view code) {
    if (code == "F11") fast_forward_ = false;
    pending_.push_release(held_key_of(code));
}

HeldKeyId WebHost::held_key_of(std::string_view code) {
    for (std::size_t i = 0; i < held_codes_.size(); ++i)
        if (held_codes_[i] == code) return static_cast<HeldKeyId>(i);
    held_codes_.emplace_back(code);
    return static_cast<HeldKeyId>(held_codes_.size() - 1);
}

void WebHost::mouse(double x, double y, double width, double height, int buttons) {
    if (paused_) return;
    const PixelRect shown{0, 0, static_cast<int>(width), static_cast<int>(height)};
    const PicturePoint point =
        picture_point_at(shown, picture_width_, picture_height_, static_cast<int>(x), static_cast<int>(y));
    mouse_buttons_ = buttons & 7;
    push_pointer(point.x, point.y);
}

void WebHost::touch(double x, double y, double width, double height, bool down) {
    if (paused_) return;
    if (down && mouse_buttons_ == 0) {
        if (scene_ == Scene::Other) pending_.push_key(KeyPress{' ', 0, false});
        // The pointer comes over the place first, so that the game sees the
        // button go down there, as with a mouse.
        mouse(x, y, width, height, 0);
    }
    mouse(x, y, width, height, down ? 1 : 0);
}

void WebHost::push_pointer(int x, int y) {
    pointer_ = PicturePoint{x, y};
    pending_.push_mouse(x, y, mouse_buttons_ | pad_buttons_);
}

void WebHost::steer(Duellist controls, Duellist first_pad, Duellist second_pad) {
    controls_mage_ = controls;
    pads_.set_mages(first_pad, second_pad);
}

void WebHost::control(DuelAction action, bool down) {
    const std::string code = "control:" + std::to_string(static_cast<int>(action));
    if (!down) {
        pending_.push_release(held_key_of(code));
        return;
    }
    if (scene_ != Scene::Duel || paused_) return;
    if (const DuelControl* duel_control = duel_control_of(controls_mage_, action))
        pending_.push_key(duel_control->game_key, held_key_of(code));
}

void WebHost::answer(bool yes) {
    if (paused_) return;
    pending_.push_key(KeyPress{static_cast<std::uint8_t>(yes ? 'y' : 'n'), 0, false});
    pending_.push_key(KeyPress{13, 0, false});
}

void WebHost::pad_button(int pad, PadButton button, bool down) {
    pads_.button(pad, button, down, scene_ == Scene::Duel, paused_, pending_);
    follow_pad_buttons();
}

// The south button outside the duel is the left mouse button.
void WebHost::follow_pad_buttons() {
    if (pads_.mouse_buttons() == pad_buttons_) return;
    pad_buttons_ = pads_.mouse_buttons();
    const PicturePoint at = pointer_.value_or(PicturePoint{presented_pointer_x_, presented_pointer_y_});
    push_pointer(at.x, at.y);
}

void WebHost::pad_axis(int pad, PadAxis axis, double value) {
    const double full = PadControls::stick_full;
    const double within = std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0;
    pads_.axis(pad, axis, static_cast<int>(std::lround(within * full)), scene_ == Scene::Duel, paused_,
               pending_);
}

void WebHost::pad_gone(int pad) {
    pads_.let_go(pad, pending_);
    follow_pad_buttons();
}

// Outside the duel the pads' sticks and d-pads move the pointer, in steps of
// virtual time.
void WebHost::move_pointer_by_pads(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    const std::int64_t elapsed = pads_moved_pointer_ns_ < 0 ? 0 : now - pads_moved_pointer_ns_;
    pads_moved_pointer_ns_ = now;
    if (scene_ == Scene::Duel || paused_) return;
    const ModeGeometry geometry = machine.display.geometry();
    const PicturePoint from =
        pointer_.value_or(PicturePoint{machine.mouse.pointer_x(), machine.mouse.pointer_y()});
    if (const auto moved = pads_.move_pointer(from.x, from.y, elapsed, geometry.width, geometry.height))
        push_pointer(moved->x, moved->y);
}

void WebHost::follow_scene(const Machine& machine) {
    const Scene scene = machine.display.mode == ScreenMode::Graphics320x200 ? Scene::Duel
                        : machine.reading_line                              ? Scene::Question
                                                                            : Scene::Other;
    if (scene == scene_) return;
    scene_ = scene;
    vornlisk_page_scene(static_cast<int>(scene));
}

void WebHost::deliver_key(Machine& machine, const KeyPress& key) {
    deliver_key_and_record(machine, key, &recorder_);
}

void WebHost::deliver_person_key(Machine& machine, const KeyPress& key) {
    if (!computer_) return deliver_key(machine, key);
    // What is recorded is the key that took effect: the player's own mage's.
    if (const std::optional<KeyPress> own = computer_->person_key(key, machine)) deliver_key(machine, *own);
}

void WebHost::deliver_mouse(Machine& machine, const PendingInput& input) {
    deliver_and_record(machine, input, &recorder_);
}

void WebHost::deliver_pending(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    // A new screen mode starts with no key held.
    if (machine.display.mode != held_keys_mode_) {
        held_keys_mode_ = machine.display.mode;
        repeater_.release_all();
    }
    // The page's input waits while the game catches up after an idle wait;
    // what comes in virtual time (repeats, the computer's) does not.
    const std::vector<PendingInput> due =
        idle_.catching_up(now) ? std::vector<PendingInput>{} : pending_.take_due();
    if (!due.empty()) idle_.changed(wall_clock_ns());
    for (const PendingInput& input : due) {
        switch (input.kind) {
            case PendingInput::Kind::Key:
                if (lockstep_ != nullptr)
                    local_inputs_.push_back(net_key(input.key));
                else
                    deliver_person_key(machine, input.key);
                if (input.held) repeater_.press(*input.held, input.key, now);
                break;
            case PendingInput::Kind::Release:
                repeater_.release(*input.held);
                break;
            case PendingInput::Kind::ReleaseAll:
                repeater_.release_all();
                break;
            case PendingInput::Kind::Mouse:
                if (lockstep_ != nullptr)
                    local_inputs_.push_back(net_mouse(input.x, input.y, input.buttons));
                else
                    deliver_mouse(machine, input);
                break;
            case PendingInput::Kind::Shot:
                take_screenshot(machine);
                break;
            case PendingInput::Kind::Quit:
                if (!quit_recorded_) recorder_.record_quit(now);
                quit_recorded_ = true;
                machine.request_quit();
                break;
        }
    }
    for (const KeyPress& key : repeater_.take_due(now)) {
        if (lockstep_ != nullptr)
            local_inputs_.push_back(net_key(key));
        else
            deliver_person_key(machine, key);
    }
    if (!computer_) return;
    computer_inputs_.clear();
    computer_->take_due(machine, computer_inputs_);
    if (!computer_inputs_.empty()) idle_.changed(wall_clock_ns());
    for (const PendingInput& input : computer_inputs_) {
        if (input.kind == PendingInput::Kind::Key)
            deliver_key(machine, input.key);
        else
            deliver_mouse(machine, input);
    }
}

void WebHost::take_screenshot(Machine& machine) {
    char name[32];
    std::snprintf(name, sizeof name, "vornlisk-%04d.png", ++screenshots_taken_);
    save_picture(machine.display, name, rgba_);
    recorder_.record_shot(machine.clock.now_ns(), name);
}

bool WebHost::present_if_changed(Machine& machine) {
    const DisplayState& display = machine.display;
    const MouseDriver& mouse = machine.mouse;
    const ModeGeometry geometry = display.geometry();
    picture_width_ = geometry.width;
    picture_height_ = geometry.height;
    const bool pointer_moved = mouse.pointer_shown() != presented_pointer_shown_ ||
                               (mouse.pointer_shown() && (mouse.pointer_x() != presented_pointer_x_ ||
                                                          mouse.pointer_y() != presented_pointer_y_));
    // Online a pause on either side (a hidden tab too) holds both games.
    const bool sign_shown = paused_ || (lockstep_ != nullptr && lockstep_->paused());
    const bool sign_changed = sign_shown != presented_paused_;
    if (!pointer_moved && !sign_changed && presented_generation_ == display.generation) return false;
    presented_generation_ = display.generation;
    // Screens that redraw the same picture on every pass (the menu, the text
    // screens) change nothing to show; the text mode is compared by its cells.
    const bool same_picture =
        !pointer_moved && !sign_changed && display.mode == presented_mode_ &&
        display.palette == presented_palette_ &&
        (display.mode == ScreenMode::Text80x25
             ? std::memcmp(display.text_cells.data(), presented_cells_.data(), sizeof presented_cells_) == 0
             : same_bytes(display.picture, presented_picture_));
    if (same_picture) return false;
    presented_mode_ = display.mode;
    presented_palette_ = display.palette;
    presented_cells_ = display.text_cells;
    presented_picture_ = display.picture;
    presented_pointer_shown_ = mouse.pointer_shown();
    presented_pointer_x_ = mouse.pointer_x();
    presented_pointer_y_ = mouse.pointer_y();
    presented_paused_ = sign_shown;
    convert_to_argb(render_frame(display), frame_);
    if (mouse.pointer_shown()) draw_mouse_pointer(frame_, mouse.pointer_x(), mouse.pointer_y());
    if (sign_shown) draw_pause_sign(frame_);
    to_rgba(frame_, rgba_);
    vornlisk_page_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()), frame_.width, frame_.height);
    return true;
}

bool WebHost::feed_audio(Machine& machine) {
    if (!machine.options.audio) return false;
    samples_.clear();
    machine.audio.render_until(machine.clock.now_ns(), samples_);
    // Fast-forward is silent; the sound comes back in step on release.
    if (samples_.empty() || fast_forward_) return false;
    // Silence goes to the page as a count, with the next sound or once it
    // has come to a tenth of a second (far less than the page's queue
    // holds, behind sound that still plays): a still game posts little.
    if (std::all_of(samples_.begin(), samples_.end(), [](std::int16_t sample) { return sample == 0; })) {
        unposted_silence_ += samples_.size();
        if (unposted_silence_ >= AudioMixer::sample_rate / 10) post_silence();
        return false;
    }
    post_silence();
    vornlisk_page_play(samples_.data(), static_cast<int>(samples_.size()));
    return true;
}

void WebHost::post_silence() {
    if (unposted_silence_ > 0) vornlisk_page_play_silence(static_cast<int>(unposted_silence_));
    unposted_silence_ = 0;
}

}  // namespace vornlisk
