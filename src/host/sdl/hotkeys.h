#pragma once

#include <SDL.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace vornlisk {

// The window's own keys: they act on the window and never reach the game.
enum class Hotkey { ToggleFullscreen, Screenshot, Pause, FastForward };

// Each hotkey with its name in the settings file and its keys unless the
// settings say otherwise: SDL's names of key positions, with the modifiers
// that must be held before them.
struct HotkeyControl {
    std::string_view setting;
    Hotkey hotkey;
    std::string_view help;
    std::array<std::string_view, 2> default_keys;  // an empty name is no key
};

inline constexpr std::array<HotkeyControl, 4> hotkey_controls{{
    {"fullscreen",
     Hotkey::ToggleFullscreen,
     "switch between the window and full screen",
     {"Alt+Return", "Alt+Keypad Enter"}},
    {"screenshot", Hotkey::Screenshot, "write the picture as vornlisk-NNNN.png", {"F12"}},
    {"pause", Hotkey::Pause, "pause and go on", {"Pause"}},
    {"fast_forward", Hotkey::FastForward, "run at 8 times the pace while held", {"F11"}},
}};

// One key that gives a hotkey: the key with all of needed_modifiers' groups
// held (Alt counts as either Alt) and none of refused_modifiers'.
struct HotkeyBinding {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    Uint16 needed_modifiers = KMOD_NONE;
    Uint16 refused_modifiers = KMOD_NONE;
    Hotkey hotkey = Hotkey::Screenshot;
};

// Alt+Enter (either Enter), F12, Pause (Ctrl+Pause is the game's
// Ctrl+Break) and F11 (held): the table's default keys.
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
