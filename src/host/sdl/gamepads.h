#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>

#include "host/common/duel_controls.h"
#include "host/common/pad_controls.h"
#include "host/common/pending_input.h"
#include "host/common/picture_layout.h"

namespace vornlisk {

// Up to two gamepads through SDL's game controller API, with the controls of
// PadControls. The first connected plays first_pad's duellist, the second
// the other.
class Gamepads {
public:
    static constexpr int max_pads = PadControls::max_pads;

    explicit Gamepads(Duellist first_pad)
        : controls_(first_pad, first_pad == Duellist::Kaldren ? Duellist::Bryx : Duellist::Kaldren) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // A controller event (added, removed, button, axis); others are left
    // alone. While paused nothing is pressed, but releases still go.
    void handle_event(const SDL_Event& event, bool in_duel, bool paused, PendingInputs& pending);

    // The mouse buttons the pads hold (the south button outside the duel).
    int mouse_buttons() const { return controls_.mouse_buttons(); }
    // Where the pads' sticks and d-pads have moved the pointer at (x, y)
    // in elapsed_ns of virtual time, within a picture of width x height;
    // nullopt when it does not move.
    std::optional<PicturePoint> move_pointer(int x, int y, std::int64_t elapsed_ns, int width, int height) {
        return controls_.move_pointer(x, y, elapsed_ns, width, height);
    }

    int connected() const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID instance = -1;
    };

    // The slot of a connected pad, or -1.
    int slot_of(SDL_JoystickID instance) const;
    void let_go(int slot, PendingInputs& pending);

    PadControls controls_;
    std::array<Pad, max_pads> pads_{};
};

}  // namespace vornlisk
