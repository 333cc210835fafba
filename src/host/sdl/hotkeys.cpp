#include "host/sdl/hotkeys.h"

#include <utility>

namespace vornlisk {

namespace {

// Each group counts as held when either of its keys is.
constexpr Uint16 modifier_groups[] = {KMOD_SHIFT, KMOD_CTRL, KMOD_ALT, KMOD_GUI};

bool holds(Uint16 held, Uint16 wanted) {
    for (const Uint16 group : modifier_groups)
        if ((wanted & group) != 0 && (held & group) == 0) return false;
    return true;
}

}  // namespace

std::vector<HotkeyBinding> default_hotkey_bindings() {
    return {
        {SDL_SCANCODE_RETURN, KMOD_ALT, KMOD_NONE, Hotkey::ToggleFullscreen},
        {SDL_SCANCODE_KP_ENTER, KMOD_ALT, KMOD_NONE, Hotkey::ToggleFullscreen},
        {SDL_SCANCODE_F12, KMOD_NONE, KMOD_NONE, Hotkey::Screenshot},
        {SDL_SCANCODE_PAUSE, KMOD_NONE, KMOD_CTRL, Hotkey::Pause},
        {SDL_SCANCODE_F11, KMOD_NONE, KMOD_NONE, Hotkey::FastForward},
    };
}

HotkeyMap::HotkeyMap(std::vector<HotkeyBinding> bindings) : bindings_(std::move(bindings)) {}

std::optional<Hotkey> HotkeyMap::find(const SDL_Keysym& key) const {
    for (const HotkeyBinding& binding : bindings_)
        if (binding.scancode == key.scancode && holds(key.mod, binding.needed_modifiers) &&
            (key.mod & binding.refused_modifiers) == 0)
            return binding.hotkey;
    return std::nullopt;
}

}  // namespace vornlisk
