#pragma once

#include <optional>
#include <vector>

#include "host/common/key_repeat.h"
#include "platform/keyboard_buffer.h"

namespace vornlisk {

// One thing the player did in a window or a page, on its way to the machine.
struct PendingInput {
    enum class Kind { Key, Release, ReleaseAll, Mouse, Shot, Quit };
    Kind kind = Kind::Key;
    KeyPress key;                   // Key
    std::optional<HeldKeyId> held;  // Key: the held key that repeats it; Release: the key let go
    int x = 0, y = 0, buttons = 0;  // Mouse: picture pixel and button word
};

// Holds a player's input until the next pacing point at a whole virtual
// millisecond, where a recording replays it exactly.
class PendingInputs {
public:
    // held: the key that stays down and repeats key until released.
    void push_key(const KeyPress& key, std::optional<HeldKeyId> held = std::nullopt);
    void push_release(HeldKeyId held);
    void push_release_all() { push_kind(PendingInput::Kind::ReleaseAll); }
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
    bool empty() const { return inputs_.empty(); }

private:
    void push_kind(PendingInput::Kind kind);

    std::vector<PendingInput> inputs_;
    int delivered_buttons_ = 0;
};

}  // namespace vornlisk
