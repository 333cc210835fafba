/*
 * Couples the machine to a window: each call of pace throttles the game and looks at the window,
 * then at most once per virtual millisecond delivers input. Keys and mouse events are queued in
 * pending_ as they are read; take_due_input empties the queue and adds the repeats of held keys,
 * and deliver_pending passes the result to the machine or step_network passes it to the lockstep.
 * Input is stamped with virtual time, so that a recording can be replayed, while reading events,
 * sleeping and presenting go by the wall clock. The presented_ fields remember the last frame, so
 * that an unchanged one is not drawn again.
 */
#include "host/sdl/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/common/indexed_frame.h"
#include "host/common/input_delivery.h"
#include "host/common/png_writer.h"
#include "host/common/stop_signals.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
// Reading the window's events is not free; once a millisecond is enough.
constexpr std::int64_t pump_interval_ns = ns_per_ms;

// The DOS driver's button word: bit 0 left, bit 1 right, bit 2 middle.
int button_word(Uint32 sdl_buttons) {
    return ((sdl_buttons & SDL_BUTTON_LMASK) ? 1 : 0) | ((sdl_buttons & SDL_BUTTON_RMASK) ? 2 : 0) |
           ((sdl_buttons & SDL_BUTTON_MMASK) ? 4 : 0);
}

// Gives the same bits as button_word for events that name a single button. Other buttons give 0,
// which leaves mouse_buttons_ as it is.
int button_bit(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

SdlHost::SdlHost(WindowView& view, AudioOutput& audio, const ShotFolder& shots, ScriptRecorder* recorder,
                 ScriptPlayer* script, const Settings& settings, Lockstep* lockstep, ComputerInput* computer,
                 WindowClock& clock)
    : view_(view),
      audio_(audio),
      recorder_(recorder),
      script_(script),
      lockstep_(lockstep),
      computer_(computer),
      clock_(clock),
      shots_(shots),
      screenshot_names_(shots),
      settings_(settings) {
    // In network play the script's input has to pass through the lockstep like the player's, so
    // step_network reads it from here and run_due_commands is not used.
    if (lockstep_ != nullptr && script_ != nullptr) script_input_.emplace(*script_);
}

void SdlHost::pace(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    // After a sleep the game runs free up to the wall clock before the host
    // looks at anything, so that input takes effect at its wall time.
    if (!idle_.catching_up(now)) throttle_and_look(machine);
    // True once now lies in a later millisecond than the last call: from 1,999,999 to 2,000,500 ns
    // it is, from there to 2,900,000 it is not. The starting value of -1 makes the first call
    // count even at time 0.
    if (last_pace_ns_ < now / ns_per_ms * ns_per_ms && lockstep_ != nullptr) {
        step_network(machine);
    } else if (last_pace_ns_ < now / ns_per_ms * ns_per_ms) {
        deliver_pending(machine);
        if (script_ != nullptr) script_->run_due_commands(machine);
        // Held where input is delivered, so that a screenshot taken while
        // paused shows what one at this virtual time shows on replay.
        if (paused()) hold_while_paused(machine);
    }
    last_pace_ns_ = now;
}

void SdlHost::throttle_and_look(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    std::int64_t wall = clock_.now_ns();
    pacer_.set_rate(fast_forward_key_ ? fast_forward_rate : 1, now, wall);
    // A positive value means that the game is ahead of the wall clock.
    if (const std::int64_t sleep = pacer_.sleep_ns(now, wall); sleep > 0) {
        if (const std::int64_t idle = idle_ns(machine, wall); idle > 0) {
            // This may last longer than the pacing sleep, as nothing is due before it ends; the
            // game then has time to make up.
            clock_.wait_for_event(idle);
            wall = clock_.now_ns();
            slept_ = true;
            idle_.woke(pacer_, now, wall);
            // The events that ended the sleep stay unread for now. pace leaves this method out
            // until the game has caught up, and the next look reads them.
            if (idle_.catching_up(now)) return;
            // An event came before the wall clock reached the game: the
            // game waits out the rest as it would have.
            if (const std::int64_t rest = pacer_.sleep_ns(now, wall); rest > 0) {
                clock_.sleep(rest);
                wall = clock_.now_ns();
            }
        } else {
            clock_.sleep(sleep);
            wall = clock_.now_ns();
        }
    }
    // The limit holds back the sound and the picture too, not just the events.
    if (wall - last_pump_wall_ns_ < pump_interval_ns) return;
    last_pump_wall_ns_ = wall;
    // Events come first, because a fast-forward key pressed or let go here decides how the sound
    // is handled below.
    pump_events(machine);
    // Fast-forward is silent; the sound comes back in step on release.
    if (fast_forward_key_)
        audio_.skip(machine.audio, now);
    else if (audio_.feed(machine.audio, now, std::exchange(slept_, false)))
        idle_.changed(wall);
    present_if_due(machine, wall);
}

std::int64_t SdlHost::idle_ns(const Machine& machine, std::int64_t wall_ns) const {
    // Each of these needs the host awake: held keys have repeats coming, queued input waits for
    // the next millisecond, and in fast-forward or a pause the two clocks do not run at one rate.
    if (lockstep_ != nullptr || fast_forward_key_ || paused() || repeater_.holds_any() || !pending_.empty())
        return 0;
    std::optional<std::int64_t> due_wall_ns;
    // The virtual clock runs at the wall clock's rate here; the next command
    // is due no later than that many nanoseconds of wall time from now.
    if (script_ != nullptr) {
        const std::int64_t now = machine.clock.now_ns();
        // A command 5 ms ahead is due at wall_ns + 5 ms; one already overdue is due at wall_ns,
        // not before it.
        due_wall_ns = wall_ns + std::max<std::int64_t>(script_->next_due_ns(now) - now, 0);
    }
    return idle_.idle_ns(wall_ns, due_wall_ns);
}

void SdlHost::step_network(Machine& machine) {
    local_inputs_.clear();
    for (const PendingInput& input : take_due_input(machine)) {
        if (input.kind == PendingInput::Kind::Key)
            local_inputs_.push_back(net_key(input.key));
        else
            local_inputs_.push_back(net_mouse(input.x, input.y, input.buttons));
    }
    if (script_input_) script_input_->take_due(machine.clock.now_ns(), local_inputs_);
    lockstep_->set_paused(paused_here());
    // Cleared before the step, so that afterwards it tells whether wait_for_network met a pause
    // during this one.
    network_paused_ = false;
    lockstep_->set_while_waiting([this, &machine] { wait_for_network(machine); });
    lockstep_->step(machine, local_inputs_);
    if (script_input_) script_input_->after_step(machine, recorder_, quit_recorded_);
    // The virtual clock stood still during the pause. Without the restart the pacer would count
    // the wall time spent as lag and let the game race to make it up.
    if (network_paused_) {
        audio_.set_paused(false);
        pacer_.restart(machine.clock.now_ns(), clock_.now_ns());
        present_if_due(machine, clock_.now_ns());
    }
}

// While the lockstep waits for the other side or for a pause to end, the
// window goes on reading its events and showing the picture.
void SdlHost::wait_for_network(Machine& machine) {
    pump_events(machine);
    // Shots and the window's closing act even while the step is held up. A quit sets the request
    // checked next, which leaves the lockstep.
    for (const PendingInput& input : pending_.take_shots_and_quit()) deliver_locally(input, machine);
    if (machine.quit_requested()) lockstep_->leave();
    // Told again on each wait: the key that ends a pause is read in this method, while the step is
    // still running.
    lockstep_->set_paused(paused_here());
    // The flag lets the sound be stopped once per pause; step_network starts it again when the
    // step returns.
    if (lockstep_->paused() && !network_paused_) {
        network_paused_ = true;
        audio_.set_paused(true);
    }
    present_if_due(machine, clock_.now_ns());
}

void SdlHost::hold_while_paused(Machine& machine) {
    constexpr std::int64_t event_wait_ns = 20 * ns_per_ms;
    audio_.set_paused(true);
    while (paused() && !machine.quit_requested()) {
        // Wakes after 20 ms even without an event, so that a stop request, which pump_events polls
        // for, is noticed.
        clock_.wait_for_event(event_wait_ns);
        pump_events(machine);
        // The virtual clock does not move in this loop, so a shot taken or a quit made here is
        // recorded at the time the pause began.
        deliver_pending(machine);
        present_if_due(machine, clock_.now_ns());
    }
    audio_.set_paused(false);
    // Starts the pacing afresh from here, or the length of the pause would count as time to catch
    // up.
    pacer_.restart(machine.clock.now_ns(), clock_.now_ns());
    present_if_due(machine, clock_.now_ns());
}

void SdlHost::program_ended(Machine& machine) {
    ending_notes_ = machine.console_notes;
    if (lockstep_ != nullptr) lockstep_->program_ended(machine, quit_recorded_);
    // Ends the recording with a quit at the game's last virtual time, unless closing the window
    // has recorded one already. In network play that is left to the lockstep.
    if (recorder_ != nullptr && !quit_recorded_ && lockstep_ == nullptr)
        recorder_->record_quit(machine.clock.now_ns());
    quit_recorded_ = true;
    // The last of the sound has to be queued before the drain, or it would be missing from what is
    // played out.
    audio_.feed(machine.audio, machine.clock.now_ns());
    audio_.drain();
}

void SdlHost::pump_events(Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        idle_.changed(clock_.now_ns());
        handle_event(event, machine);
    }
    // A stop request is queued like the window's closing, so it takes the same path and is
    // recorded the same way.
    if (take_stop_request()) pending_.push_quit();
}

void SdlHost::handle_event(const SDL_Event& event, Machine& machine) {
    switch (event.type) {
        case SDL_QUIT:
            pending_.push_quit();
            break;
        case SDL_KEYDOWN:
            handle_key_down(event.key, machine);
            break;
        case SDL_KEYUP:
            handle_key_up(event.key);
            break;
        case SDL_TEXTINPUT:
            if (!paused()) keyboard_.text(event.text.text, pending_);
            break;
        case SDL_MOUSEMOTION:
            // A motion event carries the state of all buttons, so it replaces the word; a button
            // event changes its own bit alone.
            mouse_buttons_ = button_word(event.motion.state);
            handle_mouse(event.motion.x, event.motion.y, machine);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.type == SDL_MOUSEBUTTONDOWN)
                mouse_buttons_ |= button_bit(event.button.button);
            else
                mouse_buttons_ &= ~button_bit(event.button.button);
            handle_mouse(event.button.x, event.button.y, machine);
            break;
        case SDL_WINDOWEVENT:
            handle_window_event(event.window);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            pads_.handle_event(event, machine.display.mode == ScreenMode::Graphics320x200, paused(),
                               pending_);
            // A pad button acts as a click where the pointer was last sent, or where the machine
            // has it if none was sent yet.
            if (pads_.mouse_buttons() != pad_buttons_) {
                pad_buttons_ = pads_.mouse_buttons();
                const PicturePoint at =
                    pointer_.value_or(PicturePoint{machine.mouse.pointer_x(), machine.mouse.pointer_y()});
                push_pointer(at.x, at.y);
            }
            break;
        // After a device reset SDL's textures have to be made anew, while a targets reset loses
        // only what was drawn, so there a fresh present is enough.
        case SDL_RENDER_DEVICE_RESET:
            view_.forget_textures();
            window_changed_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
            window_changed_ = true;
            break;
        default:
            break;
    }
}

void SdlHost::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            // Minimising pauses through paused_here. It is kept apart from paused_by_key_, so
            // restoring the window does not end a pause made with the key.
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The keys' releases may go to another window.
            fast_forward_key_.reset();
            pending_.push_release_all();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            view_.display_changed();
            window_changed_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            window_changed_ = true;
            break;
        default:
            break;
    }
}

void SdlHost::handle_key_down(const SDL_KeyboardEvent& event, const Machine& machine) {
    // The screen mode alone tells the duel from the rest of the game.
    const bool in_duel = machine.display.mode == ScreenMode::Graphics320x200;
    if (const auto hotkey = keyboard_.key_down(event, in_duel, paused(), pending_))
        run_hotkey(*hotkey, event.keysym.scancode);
}

void SdlHost::handle_key_up(const SDL_KeyboardEvent& event) {
    // Compared by position, so the release is recognised whatever modifiers are down by then. With
    // no key held the optional is empty and matches nothing.
    if (fast_forward_key_ == event.keysym.scancode) fast_forward_key_.reset();
    keyboard_.key_up(event, pending_);
}

void SdlHost::run_hotkey(Hotkey hotkey, SDL_Scancode scancode) {
    switch (hotkey) {
        case Hotkey::ToggleFullscreen:
            view_.toggle_fullscreen();
            break;
        case Hotkey::Screenshot:
            // Queued instead of taken at once, so that the shot is made at a delivery point and
            // gets a virtual time that replay can meet.
            pending_.push_shot();
            break;
        case Hotkey::Pause:
            paused_by_key_ = !paused_by_key_;
            break;
        case Hotkey::FastForward:
            // Both sides run at the same pace in network play.
            if (lockstep_ == nullptr) fast_forward_key_ = scancode;
            break;
    }
}

void SdlHost::handle_mouse(int window_x, int window_y, Machine& machine) {
    const ModeGeometry geometry = machine.display.geometry();
    const bool over = view_.over_picture(window_x, window_y, geometry.width, geometry.height);
    // Equal means out of date: over the picture with the system cursor still shown, or off it with
    // the cursor hidden. This comes before the pause check, so the cursor is kept right during a
    // pause too.
    if (over == system_cursor_shown_) {
        system_cursor_shown_ = !over;
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    }
    if (paused()) return;
    const PicturePoint point = view_.picture_point(window_x, window_y, geometry.width, geometry.height);
    push_pointer(point.x, point.y);
}

void SdlHost::push_pointer(int x, int y) {
    pointer_ = PicturePoint{x, y};
    // Both button words go into each event; otherwise moving the mouse would let go of a button
    // held on a pad.
    pending_.push_mouse(x, y, mouse_buttons_ | pad_buttons_);
}

// Outside the duel the pads' sticks and d-pads move the pointer, in steps of
// virtual time.
void SdlHost::move_pointer_by_pads(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    // The first call has no earlier step to measure from, so it moves nothing.
    const std::int64_t elapsed = pads_moved_pointer_ns_ < 0 ? 0 : now - pads_moved_pointer_ns_;
    // Brought up to date before the early return, or the time spent in a duel or a pause would
    // come out afterwards as one big jump of the pointer.
    pads_moved_pointer_ns_ = now;
    if (paused() || machine.display.mode == ScreenMode::Graphics320x200 || pads_.connected() == 0) return;
    const ModeGeometry geometry = machine.display.geometry();
    const PicturePoint from =
        pointer_.value_or(PicturePoint{machine.mouse.pointer_x(), machine.mouse.pointer_y()});
    if (const auto moved = pads_.move_pointer(from.x, from.y, elapsed, geometry.width, geometry.height))
        push_pointer(moved->x, moved->y);
}

std::vector<PendingInput> SdlHost::take_due_input(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    move_pointer_by_pads(machine);
    // Comes before the queue is read, so keys pressed since the change of mode are held in the new
    // one and do repeat.
    if (machine.display.mode != held_keys_mode_) {
        held_keys_mode_ = machine.display.mode;
        repeater_.release_all();
    }
    std::vector<PendingInput> due;
    for (const PendingInput& input : pending_.take_due()) {
        switch (input.kind) {
            case PendingInput::Kind::Key:
                due.push_back(input);
                // A press without a held key is delivered once and does not repeat.
                if (input.held) repeater_.press(*input.held, input.key, now);
                break;
            case PendingInput::Kind::Release:
                // Relies on each release in the queue naming its held key.
                repeater_.release(*input.held);
                break;
            case PendingInput::Kind::ReleaseAll:
                repeater_.release_all();
                break;
            case PendingInput::Kind::Mouse:
                due.push_back(input);
                break;
            case PendingInput::Kind::Shot:
            case PendingInput::Kind::Quit:
                deliver_locally(input, machine);
                break;
        }
    }
    // Taken after the queue, so a key let go in this round repeats no more. The repeats carry no
    // held key of their own and follow the new input.
    for (const KeyPress& key : repeater_.take_due(now)) {
        PendingInput repeat;
        repeat.key = key;
        due.push_back(repeat);
    }
    return due;
}

void SdlHost::deliver_pending(Machine& machine) {
    const std::vector<PendingInput> due = take_due_input(machine);
    if (!due.empty()) idle_.changed(clock_.now_ns());
    // A copy, because the key may be replaced below.
    for (PendingInput input : due) {
        // What is recorded is the key that took effect: the player's own mage's.
        if (computer_ != nullptr && input.kind == PendingInput::Kind::Key) {
            const std::optional<KeyPress> key = computer_->person_key(input.key, machine);
            // No key back means that the press has no effect: it is neither delivered nor
            // recorded.
            if (!key) continue;
            input.key = *key;
        }
        deliver_and_record(machine, input, recorder_);
    }
    // The computer comes after the player and stands still in a pause, though hold_while_paused
    // goes on calling this method.
    if (computer_ == nullptr || paused()) return;
    computer_inputs_.clear();
    computer_->take_due(machine, computer_inputs_);
    if (!computer_inputs_.empty()) idle_.changed(clock_.now_ns());
    for (const PendingInput& input : computer_inputs_) deliver_and_record(machine, input, recorder_);
}

// The F12 screenshot and the window's closing act on this side alone.
void SdlHost::deliver_locally(const PendingInput& input, Machine& machine) {
    if (input.kind == PendingInput::Kind::Shot) {
        take_screenshot(machine);
        return;
    }
    // A second request to close, or program_ended later on, finds the flag set and adds no second
    // quit to the recording.
    if (recorder_ != nullptr && !quit_recorded_) recorder_->record_quit(machine.clock.now_ns());
    quit_recorded_ = true;
    machine.request_quit();
}

void SdlHost::take_screenshot(Machine& machine) {
    std::string name;
    ShotFolder::Written written;
    // A file that appears under the chosen name meanwhile is kept: the next name is tried.
    do {
        name = screenshot_names_.next();
        // An empty name means that the names have run out; the game goes on without the shot.
        if (name.empty()) {
            std::fputs("vornlisk: no free screenshot name left (vornlisk-99999.png is taken)\n", stderr);
            return;
        }
        written = write_screenshot(machine.display, shots_, name, ShotFolder::Existing::keep);
    } while (written.name_taken);
    if (!written.fault.empty()) {
        std::fprintf(stderr, "vornlisk: cannot write screenshot %s: %s\n", name.c_str(),
                     written.fault.c_str());
        return;
    }
    std::printf("%s\n", name.c_str());
    // Flushed so that a program reading the output gets the name at once.
    std::fflush(stdout);
    // Recorded only once the file is written, so a failed shot leaves no entry.
    if (recorder_ != nullptr) recorder_->record_shot(machine.clock.now_ns(), name);
}

void SdlHost::present_if_due(Machine& machine, std::int64_t wall_ns) {
    const MouseDriver& mouse = machine.mouse;
    // While the pointer is hidden its moves do not count as a change.
    const bool pointer_moved = mouse.pointer_shown() != presented_pointer_shown_ ||
                               (mouse.pointer_shown() && (mouse.pointer_x() != presented_pointer_x_ ||
                                                          mouse.pointer_y() != presented_pointer_y_));
    const bool sign_changed = paused() != presented_paused_;
    if (!window_changed_ && !pointer_moved && !sign_changed &&
        presented_generation_ == machine.display.generation)
        return;
    // A change that comes too soon is not lost: nothing has been noted as presented yet, so a
    // later call finds it again.
    if (wall_ns - last_present_wall_ns_ < view_.present_spacing_ns()) return;
    const DisplayState& display = machine.display;
    // Noted even if the picture turns out to be the same, so the full comparison below runs once
    // per generation. Text mode skips that comparison and is presented on each new generation.
    presented_generation_ = display.generation;
    // A look that finds nothing new waits its turn like a present.
    last_present_wall_ns_ = wall_ns;
    // Screens that rewrite the same text on every pass change nothing to show.
    const bool same_picture = display.mode != ScreenMode::Text80x25 && display.mode == presented_mode_ &&
                              display.picture == presented_pixels_ && display.palette == presented_palette_;
    if (!window_changed_ && !pointer_moved && !sign_changed && same_picture) return;
    presented_mode_ = display.mode;
    presented_pixels_ = display.picture;
    presented_palette_ = display.palette;
    convert_to_argb(render_frame(display), frame_);
    // The pointer and then the pause sign are drawn over the finished frame, so neither gets into
    // the pixels kept for comparison.
    if (mouse.pointer_shown()) draw_mouse_pointer(frame_, mouse.pointer_x(), mouse.pointer_y());
    if (paused()) draw_pause_sign(frame_);
    presented_paused_ = paused();
    view_.present(frame_);
    // Read again because presenting takes time itself; the spacing counts from its end.
    last_present_wall_ns_ = clock_.now_ns();
    idle_.changed(last_present_wall_ns_);
    presented_pointer_shown_ = mouse.pointer_shown();
    presented_pointer_x_ = mouse.pointer_x();
    presented_pointer_y_ = mouse.pointer_y();
    // Cleared only after a real present, so a window change that had to wait its turn still gets
    // its redraw.
    window_changed_ = false;
}

}  // namespace vornlisk
