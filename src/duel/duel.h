#pragma once

namespace vornlisk {

// Draws the arena and runs the duel; returns once a duellist has lost all his
// hit points.
void start_duel();
void run_duel();
// Clamps damage and magic spent to 0..44, redraws the bars, and ends the duel
// when a duellist has lost 44 hit points.
void settle_status();

// Thrown by settle_status when the duel is over, so that nothing else of that
// pass runs; run_duel catches it.
struct DuelOver {};

}  // namespace vornlisk
