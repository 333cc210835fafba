#include "host/net/own_mage_keys.h"

#include <cctype>

#include "host/common/duel_controls.h"

namespace vornlisk {

namespace {

// The duel compares keys after to_upper: "a" is "A".
bool same_key(const KeyPress& a, const KeyPress& b) {
    if (a.modifier_only || b.modifier_only) return false;
    if (a.character != 0 || b.character != 0) return std::toupper(a.character) == std::toupper(b.character);
    return a.scan_code == b.scan_code;
}

}  // namespace

KeyPress own_mage_key(const KeyPress& key, NetSide side, bool in_duel) {
    if (!in_duel) return key;
    const Duellist own = side == NetSide::Joiner ? Duellist::Bryx : Duellist::Kaldren;
    for (const DuelControl& control : duel_controls) {
        if (control.duellist == own || !same_key(key, control.game_key)) continue;
        if (const DuelControl* mine = duel_control_of(own, control.action)) return mine->game_key;
    }
    return key;
}

}  // namespace vornlisk
