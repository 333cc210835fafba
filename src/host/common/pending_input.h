#pragma once

#include <vector>

#include "platform/keyboard_buffer.h"

namespace vornlisk {

// One thing the player did in a window or a page, on its way to the machine.
struct PendingInput {
    enum class Kind { Key, Mouse, Shot, Quit };
    Kind kind = Kind::Key;
    KeyPress key;                   // Key
    int x = 0, y = 0, buttons = 0;  // Mouse: picture pixel and button word
};

// Holds a player's input until the next pacing point at a whole virtual
// millisecond, where a recording replays it exactly.
class PendingInputs {
public:
    void push_key(const KeyPress& key);
    void push_shot() { push_kind(PendingInput::Kind::Shot); }
    void push_quit() { push_kind(PendingInput::Kind::Quit); }
    // Moves of the pointer between two deliveries come to one event, as
    // long as no button changed.
    void push_mouse(int x, int y, int buttons);

    // What goes to the machine now, oldest first. The game polls the button
    // word, so a button change ends the batch and the rest waits a
    // millisecond: even the quickest click is seen.
    std::vector<PendingInput> take_due();
    // Takes out the screenshots and the closing of the window, which act at
    // once while the game cannot go on (it waits for the network); the
    // keys and mouse events wait for the game.
    std::vector<PendingInput> take_shots_and_quit();

private:
    void push_kind(PendingInput::Kind kind);

    std::vector<PendingInput> inputs_;
    int delivered_buttons_ = 0;
};

}  // namespace vornlisk
