/*
 * Holds the record of both duellists, KALDREN and BRYX, each with the single spell it can have in
 * flight, so that duel, computer player and game-over screen read the same two objects.
 */
#pragma once

#include <cstdint>

namespace vornlisk {

enum class SpellKind : std::int16_t { Pricker = 1, Lightning = 2, Fireball = 3, Dust = 4 };

struct SpellShot {
    std::int16_t active = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t target_x = 0;
    std::int16_t target_y = 0;
    float slope = 0.0f;
    float intercept = 0.0f;
    std::int16_t kind = 1;
};

struct Mage {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t selected_spell = 1;
    std::int16_t damage = 0;
    std::int16_t magic_spent = 0;
    std::int16_t cast_request = 0;
    SpellShot shot;
};

extern Mage kaldren;
extern Mage bryx;

}  // namespace vornlisk
