/*
 * Searches the duel's key table by key or by mage and action, and chains the two searches to turn
 * one mage's key into the other's.
 */
#include "host/common/duel_controls.h"

#include <cctype>

namespace vornlisk {

bool same_duel_key(const KeyPress& a, const KeyPress& b) {
    if (a.modifier_only || b.modifier_only) return false;
    // A character on either side decides: 'a' matches 'A', while a key with only a scan code
    // cannot match one with a character.
    if (a.character != 0 || b.character != 0) return std::toupper(a.character) == std::toupper(b.character);
    return a.scan_code == b.scan_code;
}

const DuelControl* duel_control_of(Duellist duellist, DuelAction action) {
    for (const DuelControl& control : duel_controls)
        if (control.duellist == duellist && control.action == action) return &control;
    return nullptr;
}

bool is_duel_game_key(const KeyPress& key) { return duel_control_for_key(key) != nullptr; }

const DuelControl* duel_control_for_key(const KeyPress& key) {
    for (const DuelControl& control : duel_controls)
        if (same_duel_key(key, control.game_key)) return &control;
    return nullptr;
}

std::optional<KeyPress> key_for_own_mage(const KeyPress& key, Duellist own) {
    const DuelControl* control = duel_control_for_key(key);
    if (control == nullptr || control->duellist == own) return key;
    // With Kaldren as own, '8' becomes scan::up, while '-' finds no entry and is dropped.
    if (const DuelControl* mine = duel_control_of(own, control->action)) return mine->game_key;
    return std::nullopt;
}

}  // namespace vornlisk
