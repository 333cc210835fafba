/*
 * Keeps the opened SDL controllers in a fixed set of slots and passes their events on to
 * PadControls by slot number. An added event opens a pad into the first free slot; later events
 * find that slot by SDL's instance id. A removed event lets the controls go, closes the pad and
 * frees the slot. A slot is free exactly when its controller is null.
 */
#include "host/sdl/gamepads.h"

#include <algorithm>

namespace vornlisk {

namespace {

// SDL's A, B and X are taken as the places south, east and west. Every button not listed, Y among
// them, becomes Other.
PadButton pad_button(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        default:
            return PadButton::Other;
    }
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

int Gamepads::slot_of(SDL_JoystickID instance) const {
    // The null check matters: SDL gives -1 for an invalid device, which is also the instance of an
    // empty slot.
    for (std::size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].controller != nullptr && pads_[i].instance == instance) return static_cast<int>(i);
    return -1;
}

void Gamepads::let_go(int slot, PendingInputs& pending) {
    // The controls are told while the slot still belongs to this pad. Resetting the slot
    // afterwards makes it free for the next pad and keeps the destructor from closing the
    // controller twice.
    controls_.let_go(slot, pending);
    Pad& pad = pads_[static_cast<std::size_t>(slot)];
    SDL_GameControllerClose(pad.controller);
    pad = Pad{};
}

void Gamepads::handle_event(const SDL_Event& event, bool in_duel, bool paused, PendingInputs& pending) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // In an added event, which is a device index; in the other controller events it is an
            // instance id. The index is turned into an id here so that slot_of can compare it.
            const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
            // A pad already held in a slot must not be opened into a second one.
            if (slot_of(instance) >= 0) return;
            const auto free = std::find_if(pads_.begin(), pads_.end(),
                                           [](const Pad& pad) { return pad.controller == nullptr; });
            // A pad that finds no free slot is not remembered: when a slot is freed later, it
            // takes another added event to bring that pad in.
            if (free == pads_.end()) return;
            // When opening fails the slot stays null and so remains free.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                free->controller = controller;
                free->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (const int slot = slot_of(event.cdevice.which); slot >= 0) let_go(slot, pending);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const int slot = slot_of(event.cbutton.which); slot >= 0)
                controls_.button(slot, pad_button(event.cbutton.button),
                                 event.type == SDL_CONTROLLERBUTTONDOWN, in_duel, paused, pending);
            return;
        case SDL_CONTROLLERAXISMOTION: {
            const Uint8 axis = event.caxis.axis;
            // Only the left stick counts; the right stick and the triggers are ignored here.
            if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
            if (const int slot = slot_of(event.caxis.which); slot >= 0)
                controls_.axis(slot, axis == SDL_CONTROLLER_AXIS_LEFTX ? PadAxis::LeftX : PadAxis::LeftY,
                               event.caxis.value, in_duel, paused, pending);
            return;
        }
        default:
            return;
    }
}

}  // namespace vornlisk
