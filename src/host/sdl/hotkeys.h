#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

namespace vornlisk {

// The window's own keys: they act on the window and never reach the game.
enum class Hotkey { ToggleFullscreen, Screenshot, Pause, FastForward };

// One key that gives a hotkey: the key with all of needed_modifiers' groups
// held (Alt counts as either Alt) and none of refused_modifiers'.
struct HotkeyBinding {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    Uint16 needed_modifiers = KMOD_NONE;
    Uint16 refused_modifiers = KMOD_NONE;
    Hotkey hotkey = Hotkey::Screenshot;
};

// Alt+Enter (either Enter), F12, Pause (Ctrl+Pause is the game's
// Ctrl+Break) and F11 (held).
std::vector<HotkeyBinding> default_hotkey_bindings();

// Which hotkey, if any, a key-down or key-up event is.
class HotkeyMap {
public:
    explicit HotkeyMap(std::vector<HotkeyBinding> bindings = default_hotkey_bindings());

    std::optional<Hotkey> find(const SDL_Keysym& key) const;

private:
    std::vector<HotkeyBinding> bindings_;
};

}  // namespace vornlisk
