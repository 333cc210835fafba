/*
 * Filters a player's keys before they are sent and judges the keys that arrive. key_to_send and
 * broken_key_rule rest on the same two tests, so a change to either test shifts both sides of the
 * check together.
 */
#include "host/net/own_mage_keys.h"

#include "host/common/duel_controls.h"

namespace vornlisk {

namespace {

constexpr std::uint8_t escape = 27, ctrl_c = 3;

Duellist mage_of(NetSide side) { return side == NetSide::Joiner ? Duellist::Bryx : Duellist::Kaldren; }

// Escape in the menu, Ctrl+C and Ctrl+Break at the play-again question.
bool ends_the_game(const KeyPress& key) {
    // A modifier pressed alone never counts, whatever its other fields hold.
    if (key.modifier_only) return false;
    return key.character == escape || key.character == ctrl_c ||
           (key.character == 0 && key.scan_code == scan::ctrl_break);
}

}  // namespace

std::optional<KeyPress> own_mage_key(const KeyPress& key, NetSide side) {
    if (duel_control_for_key(key) == nullptr) return std::nullopt;
    return key_for_own_mage(key, mage_of(side));
}

std::optional<KeyPress> key_to_send(const KeyPress& key, NetSide side, bool in_duel) {
    if (in_duel) return own_mage_key(key, side);
    if (side == NetSide::Joiner && ends_the_game(key)) return std::nullopt;
    return key;
}

const char* broken_key_rule(const KeyPress& key, NetSide sender, bool in_duel) {
    // Tested whether or not the duel is on.
    if (sender == NetSide::Joiner && ends_the_game(key))
        return "the other player broke a rule: only the host's keys end the game";
    if (in_duel) {
        const std::optional<KeyPress> own = own_mage_key(key, sender);
        // A key already meant for the sender's own mage comes through the mapping unchanged; one
        // that changes was not mapped before it was sent.
        if (!own || !same_duel_key(*own, key))
            return "the other player broke a rule: in the duel a player's keys act only for their own mage";
    }
    return nullptr;
}

}  // namespace vornlisk
