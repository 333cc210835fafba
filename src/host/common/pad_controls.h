#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/common/duel_controls.h"
#include "host/common/key_repeat.h"
#include "host/common/pending_input.h"
#include "host/common/picture_layout.h"

namespace vornlisk {

// The buttons of a gamepad that the game reads, by their place on a pad of
// the usual layout (south: Xbox A, PlayStation cross; west: Xbox X,
// PlayStation square).
enum class PadButton : std::uint8_t { Up, Down, Left, Right, South, East, West, Other };
enum class PadAxis : std::uint8_t { LeftX, LeftY };

// What up to two gamepads do in the game, for every host that reads pads
// (the window through SDL, the page through the browser's Gamepad API). In
// the duel the d-pad and the left stick move (repeating like held keys),
// the south button casts and the west one selects the next spell, each for
// the pad's own mage. Outside the duel the stick and the d-pad move the
// mouse pointer; the south button is a left click and Enter at once, the
// east button "n" and Enter, any other button Space, so that the menu, the
// information pages, the play-again question and the farewell work with
// pads alone. A pad pulled out lets go of all it held.
class PadControls {
public:
    static constexpr int max_pads = 2;
    // The pointer's speed with the stick or d-pad all the way over.
    static constexpr double pointer_pixels_per_second = 400.0;
    // A stick's value all the way over; values run from -full to full.
    static constexpr int stick_full = 32767;

    // The mages the first and the second pad steer in the duel.
    PadControls(Duellist first, Duellist second) : mages_{first, second} {}
    void set_mages(Duellist first, Duellist second) { mages_ = {first, second}; }

    // A button of pad 0 or 1 went down or up. While paused nothing is
    // pressed, but releases still go.
    void button(int pad, PadButton button, bool down, bool in_duel, bool paused, PendingInputs& pending);
    // The left stick's axis moved to value, -stick_full to stick_full.
    void axis(int pad, PadAxis axis, int value, bool in_duel, bool paused, PendingInputs& pending);
    // The pad was pulled out: what it held is let go, and it starts afresh.
    void let_go(int pad, PendingInputs& pending);

    // The mouse buttons the pads hold (the south button outside the duel).
    int mouse_buttons() const;
    // Where the pads' sticks and d-pads have moved the pointer at (x, y)
    // in elapsed_ns of virtual time, within a picture of width x height;
    // nullopt when it does not move.
    std::optional<PicturePoint> move_pointer(int x, int y, std::int64_t elapsed_ns, int width, int height);

private:
    enum Direction { Up, Down, Left, Right };
    struct Pad {
        std::array<bool, 4> dpad{}, stick{};  // directions held, by Direction
        double stick_x = 0, stick_y = 0;      // -1 to 1, outside the dead zone
        bool held_for_duel[6]{};              // directions, then south and west, pressed in the duel
        bool south_is_mouse = false;
    };

    HeldKeyId held_id(int pad, int control) const;
    // A duel control went down or up on a pad.
    void press_in_duel(int pad, int control, DuelAction action, PendingInputs& pending);
    void release_in_duel(int pad, int control, PendingInputs& pending);
    void direction_changed(int pad, Direction direction, bool was_held, bool in_duel, bool paused,
                           PendingInputs& pending);

    std::array<Duellist, max_pads> mages_;
    std::array<Pad, max_pads> pads_{};
    double carry_x_ = 0, carry_y_ = 0;  // the pointer's move below a whole pixel
};

}  // namespace vornlisk
