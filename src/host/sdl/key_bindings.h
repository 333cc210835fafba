#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/duel_controls.h"
#include "host/sdl/hotkeys.h"

namespace vornlisk {

// A key named in the settings: by the key the layout gives (an SDL key name
// such as "A", "Up" or "Keypad 8") or by its position ("scancode:8", the
// number row's 8 key whatever the layout prints on it). Hotkeys go by
// position and may have modifiers before the name ("Alt+Return").
struct BoundKey {
    bool by_position = false;
    SDL_Keycode key = SDLK_UNKNOWN;
    SDL_Scancode position = SDL_SCANCODE_UNKNOWN;
    Uint16 modifiers = KMOD_NONE;  // KMOD_CTRL, KMOD_ALT, KMOD_SHIFT: either side

    friend bool operator==(const BoundKey&, const BoundKey&) = default;
};

// Whether one key press can give both: the same key, or a key and the
// position a US keyboard has it at, with the same modifiers.
bool same_key(const BoundKey& a, const BoundKey& b);

// Every key of a list, or what is wrong with the first bad name.
struct ParsedKeyList {
    std::vector<BoundKey> keys;
    std::string error;
};
ParsedKeyList parse_duel_keys(const std::vector<std::string>& names);
ParsedKeyList parse_hotkeys(const std::vector<std::string>& names);

// Which keys give the duel's actions and the hotkeys.
struct KeyBindings {
    std::array<std::vector<BoundKey>, duel_controls.size()> duel;
    std::array<std::vector<BoundKey>, hotkey_controls.size()> hotkeys;

    static KeyBindings defaults();

    // The hotkeys for HotkeyMap: the named modifiers must be held, and Ctrl
    // must not be unless named, since Ctrl with a key is the game's (Ctrl+
    // Pause is its Ctrl+Break).
    std::vector<HotkeyBinding> hotkey_bindings() const;
    // The duel's keys ignore modifiers; a key bound by the letter it gives
    // comes before one bound by position, so that a binding by letter in
    // the settings is not hidden by a default position on the same key.
    const DuelControl* duel_control_of(const SDL_Keysym& key) const;
};

}  // namespace vornlisk
