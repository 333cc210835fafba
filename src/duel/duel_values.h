#pragma once

#include <cstdint>

// The duel's program-wide values, set afresh at the start of every duel.
namespace vornlisk {

extern std::int16_t move_step;       // pixels per movement key
extern std::int16_t spell_interval;  // passes between two spell steps
extern std::int16_t regen_interval;  // passes between two returns of magic points
extern std::int16_t spell_passes;    // passes counted towards spell_interval
extern std::int16_t regen_passes;    // passes counted towards regen_interval

}  // namespace vornlisk
