#pragma once

#include <optional>

#include "platform/keyboard_buffer.h"

namespace vornlisk {

enum class NetSide { Host, Joiner };

// What each side's keys may do in network play. The side that sends applies
// these rules to its player's keys; the side that receives checks them, and
// a key that breaks one ends the session.
// - In the duel (its 320x200 screen, the sprite loading before it included)
//   a side's keys act only for its own mage, the host's for KALDREN, the
//   joiner's for BRYX, whichever set they press: on the joiner KALDREN's
//   arrows, A and Z become BRYX's 8, 2, 4, 6, 0 and 5, on the host the other
//   way round. No other key is sent: it does nothing in the duel, and BRYX's
//   "-" (no key of KALDREN's does what it does) is the joiner's alone.
// - Elsewhere either side's keys are typed as they are: they turn the
//   information pages and type the answer to the play-again question. Only
//   the host's keys end the game in other ways: the joiner sends no Escape
//   (which ends it in the menu), Ctrl+C or Ctrl+Break (which break off the
//   play-again question).

// The key as side sends it, or nothing where it sends none.
std::optional<KeyPress> key_to_send(const KeyPress& key, NetSide side, bool in_duel);

// In the duel, what a key of side's does: its own mage's key for the action,
// or nothing. Both sides apply it to both sides' keys as they take effect,
// so that a key sent just before the duel began acts as one sent in it.
std::optional<KeyPress> own_mage_key(const KeyPress& key, NetSide side);

// The rule a key that sender sent breaks (one line), or null where it breaks
// none. in_duel: the sender was surely in the duel when it sent the key.
const char* broken_key_rule(const KeyPress& key, NetSide sender, bool in_duel);

}  // namespace vornlisk
