#pragma once

#include <cstdint>

// The duel's fixed numbers, each named once.
namespace vornlisk {

// Damage and magic spent both run from 0 to 44: a duellist with 44 points of
// damage is dead, and each bar is 44 pixels long.
inline constexpr std::int16_t full_points = 44;
// A duellist who has spent more than 42 magic points cannot cast.
inline constexpr std::int16_t most_magic_spent_to_cast = 42;
// Magic points each duellist gets back every regen_interval passes.
inline constexpr std::int16_t magic_regained = 2;

// The values the duel's counters and steps start from.
inline constexpr std::int16_t start_move_step = 10;          // pixels per movement key
inline constexpr std::int16_t start_spell_interval = 30;     // passes between two spell steps
inline constexpr std::int16_t start_regen_interval = 10000;  // passes between two returns of magic
// The sprites' extents as the screen cycle sets them: a capture takes
// extent + 1 pixels a side, 19 for a spell and 48 for a duellist.
inline constexpr std::int16_t start_spell_extent = 18;
inline constexpr std::int16_t start_duellist_extent = 47;
// The arena's colour; its frame is drawn in the next one.
inline constexpr std::int16_t start_arena_colour = 8;

}  // namespace vornlisk
