#include "host/sdl/gamepads.h"

#include <algorithm>
#include <cmath>

namespace vornlisk {

namespace {

// A stick counts as a direction held beyond half way; it moves the pointer
// beyond its dead zone, faster the further it is pushed.
constexpr int stick_held = 16000;
constexpr int stick_dead_zone = 8000;
constexpr int stick_full = 32767;

constexpr int south_control = 4, west_control = 5;
constexpr HeldKeyId first_pad_id = 0x10000;

constexpr KeyPress enter{13, 0, false}, space{' ', 0, false}, letter_n{'n', 0, false};

double deflection(Sint16 value) {
    const int magnitude = std::abs(static_cast<int>(value));
    if (magnitude <= stick_dead_zone) return 0.0;
    const double beyond = static_cast<double>(std::min(magnitude, stick_full) - stick_dead_zone) /
                          (stick_full - stick_dead_zone);
    return value < 0 ? -beyond : beyond;
}

DuelAction action_of(int direction) {
    constexpr DuelAction actions[] = {DuelAction::Up, DuelAction::Down, DuelAction::Left, DuelAction::Right};
    return actions[direction];
}

}  // namespace

Gamepads::~Gamepads() {
    for (Pad& pad : pads_)
        if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
}

int Gamepads::connected() const {
    return static_cast<int>(
        std::count_if(pads_.begin(), pads_.end(), [](const Pad& pad) { return pad.controller != nullptr; }));
}

Gamepads::Pad* Gamepads::pad_of(SDL_JoystickID instance) {
    for (Pad& pad : pads_)
        if (pad.controller != nullptr && pad.instance == instance) return &pad;
    return nullptr;
}

Duellist Gamepads::duellist_of(const Pad& pad) const {
    const bool first = &pad == &pads_[0];
    if (first) return first_pad_;
    return first_pad_ == Duellist::Kaldren ? Duellist::Bryx : Duellist::Kaldren;
}

HeldKeyId Gamepads::held_id(const Pad& pad, int control) const {
    return first_pad_id + static_cast<HeldKeyId>((&pad - pads_.data()) * 0x100 + control);
}

void Gamepads::press_in_duel(Pad& pad, int control, DuelAction action, PendingInputs& pending) {
    const DuelControl* duel_control = duel_control_of(duellist_of(pad), action);
    if (duel_control == nullptr) return;
    pending.push_key(duel_control->game_key, held_id(pad, control));
    pad.held_for_duel[control] = true;
}

void Gamepads::release_in_duel(Pad& pad, int control, PendingInputs& pending) {
    if (!pad.held_for_duel[control]) return;
    pad.held_for_duel[control] = false;
    pending.push_release(held_id(pad, control));
}

void Gamepads::direction_changed(Pad& pad, Direction direction, bool was_held, bool in_duel, bool paused,
                                 PendingInputs& pending) {
    const bool held = pad.dpad[direction] || pad.stick[direction];
    if (held == was_held) return;
    if (!held)
        release_in_duel(pad, direction, pending);
    else if (in_duel && !paused)
        press_in_duel(pad, direction, action_of(direction), pending);
}

void Gamepads::button(Pad& pad, Uint8 button, bool down, bool in_duel, bool paused, PendingInputs& pending) {
    const auto direction_of = [](Uint8 b) -> std::optional<Direction> {
        switch (b) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                return Up;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                return Down;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                return Left;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                return Right;
            default:
                return std::nullopt;
        }
    };
    if (const auto direction = direction_of(button)) {
        const bool was_held = pad.dpad[*direction] || pad.stick[*direction];
        pad.dpad[*direction] = down;
        direction_changed(pad, *direction, was_held, in_duel, paused, pending);
        return;
    }
    const bool south = button == SDL_CONTROLLER_BUTTON_A, west = button == SDL_CONTROLLER_BUTTON_X;
    if (!down) {
        if (south) {
            release_in_duel(pad, south_control, pending);
            pad.south_is_mouse = false;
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
        pad.south_is_mouse = true;
        pending.push_key(enter);
    } else if (button == SDL_CONTROLLER_BUTTON_B) {
        pending.push_key(letter_n);
        pending.push_key(enter);
    } else {
        pending.push_key(space);
    }
}

void Gamepads::axis(Pad& pad, Uint8 axis, Sint16 value, bool in_duel, bool paused, PendingInputs& pending) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    (horizontal ? pad.stick_x : pad.stick_y) = deflection(value);
    const Direction less = horizontal ? Left : Up, more = horizontal ? Right : Down;
    for (const Direction direction : {less, more}) {
        const bool was_held = pad.dpad[direction] || pad.stick[direction];
        pad.stick[direction] = direction == less ? value < -stick_held : value > stick_held;
        direction_changed(pad, direction, was_held, in_duel, paused, pending);
    }
}

void Gamepads::let_go(Pad& pad, PendingInputs& pending) {
    for (int control = 0; control < 6; ++control) release_in_duel(pad, control, pending);
    SDL_GameControllerClose(pad.controller);
    pad = Pad{};
}

void Gamepads::handle_event(const SDL_Event& event, bool in_duel, bool paused, PendingInputs& pending) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
            if (pad_of(instance) != nullptr) return;
            const auto free = std::find_if(pads_.begin(), pads_.end(),
                                           [](const Pad& pad) { return pad.controller == nullptr; });
            if (free == pads_.end()) return;
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                free->controller = controller;
                free->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Pad* pad = pad_of(event.cdevice.which)) let_go(*pad, pending);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = pad_of(event.cbutton.which))
                button(*pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, in_duel, paused,
                       pending);
            return;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = pad_of(event.caxis.which))
                axis(*pad, event.caxis.axis, event.caxis.value, in_duel, paused, pending);
            return;
        default:
            return;
    }
}

int Gamepads::mouse_buttons() const {
    return std::any_of(pads_.begin(), pads_.end(), [](const Pad& pad) { return pad.south_is_mouse; }) ? 1 : 0;
}

std::optional<PicturePoint> Gamepads::move_pointer(int x, int y, std::int64_t elapsed_ns, int width,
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
    const double step = pointer_pixels_per_second * static_cast<double>(elapsed_ns) / 1e9;
    carry_x_ += std::clamp(vx, -1.0, 1.0) * step;
    carry_y_ += std::clamp(vy, -1.0, 1.0) * step;
    const int dx = static_cast<int>(carry_x_), dy = static_cast<int>(carry_y_);
    carry_x_ -= dx;
    carry_y_ -= dy;
    const PicturePoint moved{std::clamp(x + dx, 0, width - 1), std::clamp(y + dy, 0, height - 1)};
    if (moved == PicturePoint{x, y}) return std::nullopt;
    return moved;
}

}  // namespace vornlisk
