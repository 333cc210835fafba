/*
 * Turns the button and stick events of two gamepads into key presses, key releases and pointer
 * moves. button and axis keep the directions each pad holds in pads_ and pass changes to
 * direction_changed, which presses or releases the duel key; move_pointer and mouse_buttons read
 * the same state for the mouse. A release goes by what was pressed, not by the present mode, so a
 * duel key still comes up after a pause or the end of the duel.
 */
#include "host/common/pad_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vornlisk {

namespace {

// A stick counts as a direction held beyond half way; it moves the pointer
// beyond its dead zone, faster the further it is pushed.
constexpr int stick_held = 16000;
constexpr int stick_dead_zone = 8000;

// Controls 0 to 3 are the directions, in the order of Direction; these two follow them as indices
// into held_for_duel.
constexpr int south_control = 4, west_control = 5;
constexpr HeldKeyId first_pad_id = 0x10000;

constexpr KeyPress enter{13, 0, false}, space{' ', 0, false}, letter_n{'n', 0, false};

// Speed from 0 to 1 beyond the dead zone, with the sign of value: 8000 gives 0, 16384 gives 8384 /
// 24767, about 0.34. The min keeps -32768 at exactly -1.
double deflection(int value) {
    const int magnitude = std::abs(value);
    if (magnitude <= stick_dead_zone) return 0.0;
    const double beyond =
        static_cast<double>(std::min(magnitude, PadControls::stick_full) - stick_dead_zone) /
        (PadControls::stick_full - stick_dead_zone);
    return value < 0 ? -beyond : beyond;
}

// The table must keep the order of Direction, which indexes it.
DuelAction action_of(int direction) {
    constexpr DuelAction actions[] = {DuelAction::Up, DuelAction::Down, DuelAction::Left, DuelAction::Right};
    return actions[direction];
}

bool valid_pad(int pad) { return pad >= 0 && pad < PadControls::max_pads; }

}  // namespace

// Unique for each pad and control, so that a release ends just its own press: control 4 of pad 1
// is 0x10104.
HeldKeyId PadControls::held_id(int pad, int control) const {
    return first_pad_id + static_cast<HeldKeyId>(pad * 0x100 + control);
}

// An action without a duel control pushes nothing and leaves held_for_duel false, so its release
// pushes nothing either.
void PadControls::press_in_duel(int pad, int control, DuelAction action, PendingInputs& pending) {
    const DuelControl* duel_control = duel_control_of(mages_[static_cast<std::size_t>(pad)], action);
    if (duel_control == nullptr) return;
    pending.push_key(duel_control->game_key, held_id(pad, control));
    pads_[static_cast<std::size_t>(pad)].held_for_duel[control] = true;
}

void PadControls::release_in_duel(int pad, int control, PendingInputs& pending) {
    bool& held = pads_[static_cast<std::size_t>(pad)].held_for_duel[control];
    if (!held) return;
    held = false;
    pending.push_release(held_id(pad, control));
}

// The d-pad and the stick share one key for each direction: it goes down with the first of them
// and up with the last. The caller therefore works out was_held before it changes the state.
void PadControls::direction_changed(int pad, Direction direction, bool was_held, bool in_duel, bool paused,
                                    PendingInputs& pending) {
    const Pad& state = pads_[static_cast<std::size_t>(pad)];
    const bool held = state.dpad[direction] || state.stick[direction];
    if (held == was_held) return;
    if (!held)
        release_in_duel(pad, direction, pending);
    else if (in_duel && !paused)
        press_in_duel(pad, direction, action_of(direction), pending);
}

void PadControls::button(int pad, PadButton button, bool down, bool in_duel, bool paused,
                         PendingInputs& pending) {
    if (!valid_pad(pad)) return;
    Pad& state = pads_[static_cast<std::size_t>(pad)];
    // The first four values of PadButton match Direction, so the cast below holds only while both
    // enums keep that order.
    if (button <= PadButton::Right) {
        const auto direction = static_cast<Direction>(button);
        const bool was_held = state.dpad[direction] || state.stick[direction];
        state.dpad[direction] = down;
        direction_changed(pad, direction, was_held, in_duel, paused, pending);
        return;
    }
    const bool south = button == PadButton::South, west = button == PadButton::West;
    // Handled before the pause and duel checks, because the press may have come in another mode.
    if (!down) {
        if (south) {
            release_in_duel(pad, south_control, pending);
            state.south_is_mouse = false;
        }
        if (west) release_in_duel(pad, west_control, pending);
        return;
    }
    if (paused) return;
    if (in_duel) {
        if (south) press_in_duel(pad, south_control, DuelAction::Cast, pending);
        if (west) press_in_duel(pad, west_control, DuelAction::NextSpell, pending);
        return;
    }
    if (south) {
        state.south_is_mouse = true;
        pending.push_key(enter);
    } else if (button == PadButton::East) {
        pending.push_key(letter_n);
        pending.push_key(enter);
    } else {
        pending.push_key(space);
    }
}

void PadControls::axis(int pad, PadAxis axis, int value, bool in_duel, bool paused, PendingInputs& pending) {
    if (!valid_pad(pad)) return;
    Pad& state = pads_[static_cast<std::size_t>(pad)];
    const bool horizontal = axis == PadAxis::LeftX;
    (horizontal ? state.stick_x : state.stick_y) = deflection(value);
    const Direction less = horizontal ? Left : Up, more = horizontal ? Right : Down;
    // Both directions are looked at on each event, since a swing from -20000 to 20000 ends one and
    // starts the other at once.
    for (const Direction direction : {less, more}) {
        const bool was_held = state.dpad[direction] || state.stick[direction];
        state.stick[direction] = direction == less ? value < -stick_held : value > stick_held;
        direction_changed(pad, direction, was_held, in_duel, paused, pending);
    }
}

void PadControls::let_go(int pad, PendingInputs& pending) {
    if (!valid_pad(pad)) return;
    // Must come before the reset, which clears the held_for_duel flags that these releases depend
    // on.
    for (int control = 0; control < 6; ++control) release_in_duel(pad, control, pending);
    pads_[static_cast<std::size_t>(pad)] = Pad{};
}

int PadControls::mouse_buttons() const {
    return std::any_of(pads_.begin(), pads_.end(), [](const Pad& pad) { return pad.south_is_mouse; }) ? 1 : 0;
}

std::optional<PicturePoint> PadControls::move_pointer(int x, int y, std::int64_t elapsed_ns, int width,
                                                      int height) {
    double vx = 0, vy = 0;
    for (const Pad& pad : pads_) {
        vx += (pad.dpad[Right] ? 1 : 0) - (pad.dpad[Left] ? 1 : 0) + pad.stick_x;
        vy += (pad.dpad[Down] ? 1 : 0) - (pad.dpad[Up] ? 1 : 0) + pad.stick_y;
    }
    if (vx == 0 && vy == 0) {
        carry_x_ = carry_y_ = 0;
        return std::nullopt;
    }
    // At 400 pixels a second one millisecond is 0.4 pixel, so the carry runs 0.4, 0.8, 1.2: the
    // third call moves one pixel and keeps 0.2.
    const double step = pointer_pixels_per_second * static_cast<double>(elapsed_ns) / 1e9;
    // The clamp keeps two pads, or a stick and a d-pad together, from moving faster than one.
    carry_x_ += std::clamp(vx, -1.0, 1.0) * step;
    carry_y_ += std::clamp(vy, -1.0, 1.0) * step;
    const int dx = static_cast<int>(carry_x_), dy = static_cast<int>(carry_y_);
    carry_x_ -= dx;
    carry_y_ -= dy;
    // Needs a width and height of at least 1, as std::clamp takes no upper bound below the lower.
    const PicturePoint moved{std::clamp(x + dx, 0, width - 1), std::clamp(y + dy, 0, height - 1)};
    if (moved == PicturePoint{x, y}) return std::nullopt;
    return moved;
}

}  // namespace vornlisk
