#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "computer/duel_sight.h"
#include "data/records.h"

namespace vornlisk {

// The top-left corner of a mage's box.
struct Corner {
    int x = 0;
    int y = 0;
    bool operator==(const Corner&) const = default;
};

// Where a mage's key takes its corner: 10 pixels, stepped back at the
// arena's bounds as the duel does; keys that do not move leave it.
Corner moved_corner(Corner corner, MageKey key);

// A point lies in the box of the mage at corner, edges included.
bool in_box(int x, int y, Corner corner);

// A key that took effect at a virtual time.
struct TimedKey {
    std::int64_t at_ns;
    MageKey key;
};

// A mage's corner over time: where it stood and the keys since, in order.
struct Course {
    Corner start;
    std::span<const TimedKey> keys;
    std::span<const TimedKey> planned;  // after keys, also in order
};

// When the spell steps: the first step after the records were seen, then
// one every step_ns.
struct SpellClock {
    std::int64_t first_step_ns;
    std::int64_t step_ns;
};

// The time of the step at which the spell in flight would hit a mage who
// follows the course, nullopt when it would end without hitting him.
std::optional<std::int64_t> hit_time(const SpellShot& shot, const SpellClock& clock, const Course& course);

// The time at which a spell in flight ends on its target, hitting nothing.
std::int64_t arrival_time(const SpellShot& shot, const SpellClock& clock);

}  // namespace vornlisk
