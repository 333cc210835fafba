#pragma once

#include <cstdint>

#include "data/records.h"

namespace vornlisk {

// Fill colour of the arena and of an erased duellist; the frame is one above.
// The whole duel screen: arena, frame, separator, bars and labels, no marker.
// Leaves text colour 7.
void draw_arena();
// Repaints the four bar interiors from damage and magic spent (each 0 to 44).
void draw_status_bars(const Mage& kaldren_status, const Mage& bryx_status);
// Prints both "*" markers and blanks each duellist's marker of the kind before.
// Leaves text colour 0.
void draw_selection_markers(std::int16_t kaldren_spell, std::int16_t bryx_spell);

}  // namespace vornlisk
