#pragma once

#include <cstdint>

#include "data/records.h"

namespace vornlisk {

// Launches KALDREN's standing cast request, then BRYX's, each only while its
// caster has no spell in flight and has spent 42 magic points or fewer.
void launch_pending_casts();
// One step of each spell in flight (KALDREN's first); resets spell_passes.
void advance_spells();
// The hit tests (BRYX's spell first), then the arrival tests (KALDREN's first).
void resolve_spells();

// Idle: not in flight, point and target at (0, 0).
void make_idle(SpellShot& shot);

// The flight line through both duellists' corners, the same for either caster.
float flight_slope(const Mage& one, const Mage& other);
float flight_intercept(const Mage& caster, float slope);
// The row of a spell's line at column x.
std::int16_t flight_row(const SpellShot& shot, std::int16_t x);

}  // namespace vornlisk
