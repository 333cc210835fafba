#pragma once

#include "platform/keyboard_buffer.h"

namespace vornlisk {

enum class NetSide { Host, Joiner };

// In network play each player's duel keys act for their own mage, whichever
// set they press: on the joiner KALDREN's arrows, A and Z become BRYX's 8, 2,
// 4, 6, 0 and 5, on the host the other way round. Only in the duel (its
// 320x200 screen): elsewhere the keys are typed as they are.
KeyPress own_mage_key(const KeyPress& key, NetSide side, bool in_duel);

}  // namespace vornlisk
