#include "host/net/own_mage_keys.h"

#include <cctype>

#include "host/common/duel_controls.h"

namespace vornlisk {

namespace {

constexpr std::uint8_t escape = 27, ctrl_c = 3;

// The duel compares keys after to_upper: "a" is "A".
bool same_key(const KeyPress& a, const KeyPress& b) {
    if (a.modifier_only || b.modifier_only) return false;
    if (a.character != 0 || b.character != 0) return std::toupper(a.character) == std::toupper(b.character);
    return a.scan_code == b.scan_code;
}

Duellist mage_of(NetSide side) { return side == NetSide::Joiner ? Duellist::Bryx : Duellist::Kaldren; }

// Escape in the menu, Ctrl+C and Ctrl+Break at the play-again question.
bool ends_the_game(const KeyPress& key) {
    if (key.modifier_only) return false;
    return key.character == escape || key.character == ctrl_c ||
           (key.character == 0 && key.scan_code == scan::ctrl_break);
}

}  // namespace

std::optional<KeyPress> own_mage_key(const KeyPress& key, NetSide side) {
    const Duellist own = mage_of(side);
    for (const DuelControl& control : duel_controls) {
        if (!same_key(key, control.game_key)) continue;
        if (control.duellist == own) return key;
        if (const DuelControl* mine = duel_control_of(own, control.action)) return mine->game_key;
    }
    return std::nullopt;
}

std::optional<KeyPress> key_to_send(const KeyPress& key, NetSide side, bool in_duel) {
    if (in_duel) return own_mage_key(key, side);
    if (side == NetSide::Joiner && ends_the_game(key)) return std::nullopt;
    return key;
}

const char* broken_key_rule(const KeyPress& key, NetSide sender, bool in_duel) {
    if (sender == NetSide::Joiner && ends_the_game(key))
        return "the other player broke a rule: only the host's keys end the game";
    if (in_duel) {
        const std::optional<KeyPress> own = own_mage_key(key, sender);
        if (!own || !same_key(*own, key))
            return "the other player broke a rule: in the duel a player's keys act only for their own mage";
    }
    return nullptr;
}

}  // namespace vornlisk
