#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>

#include "host/common/duel_controls.h"
#include "host/common/key_repeat.h"
#include "host/common/pending_input.h"
#include "host/common/picture_layout.h"

namespace vornlisk {

// Up to two gamepads through SDL's game controller API. The first connected
// plays first_pad's duellist, the second the other. In the duel the d-pad and
// the left stick move (repeating like held keys), the south face button
// casts and the west one selects the next spell. Outside the duel the stick
// and the d-pad move the mouse pointer; the south button is a left click and
// Enter at once, the east button "n" and Enter, any other button Space, so
// that the menu, the information pages, the play-again question and the
// farewell work with pads alone. A pad pulled out lets go of all it held.
class Gamepads {
public:
    static constexpr int max_pads = 2;
    // The pointer's speed with the stick or d-pad all the way over.
    static constexpr double pointer_pixels_per_second = 400.0;

    explicit Gamepads(Duellist first_pad) : first_pad_(first_pad) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // A controller event (added, removed, button, axis); others are left
    // alone. While paused nothing is pressed, but releases still go.
    void handle_event(const SDL_Event& event, bool in_duel, bool paused, PendingInputs& pending);

    // The mouse buttons the pads hold (the south button outside the duel).
    int mouse_buttons() const;
    // Where the pads' sticks and d-pads have moved the pointer at (x, y)
    // in elapsed_ns of virtual time, within a picture of width x height;
    // nullopt when it does not move.
    std::optional<PicturePoint> move_pointer(int x, int y, std::int64_t elapsed_ns, int width, int height);

    int connected() const;

private:
    enum Direction { Up, Down, Left, Right };
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID instance = -1;
        std::array<bool, 4> dpad{}, stick{};  // directions held, by Direction
        double stick_x = 0, stick_y = 0;      // -1 to 1, outside the dead zone
        bool held_for_duel[6]{};              // directions, then south and west, pressed in the duel
        bool south_is_mouse = false;
    };

    Pad* pad_of(SDL_JoystickID instance);
    Duellist duellist_of(const Pad& pad) const;
    HeldKeyId held_id(const Pad& pad, int control) const;
    // A duel control went down or up on a pad.
    void press_in_duel(Pad& pad, int control, DuelAction action, PendingInputs& pending);
    void release_in_duel(Pad& pad, int control, PendingInputs& pending);
    void direction_changed(Pad& pad, Direction direction, bool was_held, bool in_duel, bool paused,
                           PendingInputs& pending);
    void button(Pad& pad, Uint8 button, bool down, bool in_duel, bool paused, PendingInputs& pending);
    void axis(Pad& pad, Uint8 axis, Sint16 value, bool in_duel, bool paused, PendingInputs& pending);
    void let_go(Pad& pad, PendingInputs& pending);

    Duellist first_pad_;
    std::array<Pad, max_pads> pads_{};
    double carry_x_ = 0, carry_y_ = 0;  // the pointer's move below a whole pixel
};

}  // namespace vornlisk
