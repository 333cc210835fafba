#pragma once

#include <SDL.h>

#include <optional>

#include "host/common/key_repeat.h"
#include "host/common/pending_input.h"
#include "host/sdl/hotkeys.h"
#include "host/sdl/key_bindings.h"

namespace vornlisk {

// The held-key number of a keyboard key: its position.
inline HeldKeyId held_key_of(SDL_Scancode scancode) { return static_cast<HeldKeyId>(scancode); }

// Turns the window's key events into the machine's key presses, each with
// the held key that repeats it. In the duel a key bound to one of its
// actions gives the game's key for it, and a key bound to none never does:
// one that would type a duel key (the Right arrow once KALDREN's right is
// D) gives a press that types nothing, which the duel ignores and a wait
// for any key still takes. The keypad's digits and arrows always give
// theirs. Elsewhere a key gives what it types on the layout in use. The
// operating system's repeats are dropped: the host repeats held keys
// itself.
class KeyboardInput {
public:
    KeyboardInput(const KeyBindings& bindings, const HotkeyMap& hotkeys)
        : bindings_(bindings), hotkeys_(hotkeys) {}

    // A key went down. A hotkey is returned for the host to carry out and
    // goes no further; while paused, other keys go nowhere.
    std::optional<Hotkey> key_down(const SDL_KeyboardEvent& event, bool in_duel, bool paused,
                                   PendingInputs& pending);
    void key_up(const SDL_KeyboardEvent& event, PendingInputs& pending);
    // Text input that follows a key down belongs to that key: a key that
    // gave its press already drops it, a typing key gets its character
    // from it.
    void text(const char* utf8, PendingInputs& pending);

private:
    const KeyBindings& bindings_;
    const HotkeyMap& hotkeys_;
    enum class TextIs { Loose, Dropped, Typed };
    TextIs next_text_ = TextIs::Loose;
    bool text_in_duel_ = false;                       // whether the text that follows comes in the duel
    SDL_Scancode typing_key_ = SDL_SCANCODE_UNKNOWN;  // for TextIs::Typed
};

}  // namespace vornlisk
