/*
 * Finds the hotkey of a key event by scancode and modifiers, going through the bindings in order;
 * the first that fits wins.
 */
#include "host/sdl/hotkeys.h"

#include <utility>

#include "host/sdl/key_bindings.h"

namespace vornlisk {

namespace {

// Each group counts as held when either of its keys is.
constexpr Uint16 modifier_groups[] = {KMOD_SHIFT, KMOD_CTRL, KMOD_ALT, KMOD_GUI};

bool holds(Uint16 held, Uint16 wanted) {
    // KMOD_ALT holds the bits of both Alt keys, so a plain comparison would ask for both at once;
    // any shared bit is enough here.
    for (const Uint16 group : modifier_groups)
        if ((wanted & group) != 0 && (held & group) == 0) return false;
    return true;
}

}  // namespace

std::vector<HotkeyBinding> default_hotkey_bindings() { return KeyBindings::defaults().hotkey_bindings(); }

HotkeyMap::HotkeyMap(std::vector<HotkeyBinding> bindings) : bindings_(std::move(bindings)) {}

std::optional<Hotkey> HotkeyMap::find(const SDL_Keysym& key) const {
    for (const HotkeyBinding& binding : bindings_)
        if (binding.scancode == key.scancode && holds(key.mod, binding.needed_modifiers) &&
            (key.mod & binding.refused_modifiers) == 0)
            return binding.hotkey;
    return std::nullopt;
}

}  // namespace vornlisk
