#pragma once

#include <array>
#include <cstdint>

#include "platform/sprite_buffer.h"

namespace vornlisk {

struct SpriteSet {
    // Index 0 unused: the spells are indexed by SpellKind 1 to 4.
    std::array<SpriteBuffer, 5> spell_sprites{SpriteBuffer(366), SpriteBuffer(366), SpriteBuffer(366),
                                              SpriteBuffer(366), SpriteBuffer(366)};
    SpriteBuffer kaldren_sprite{2402};
    SpriteBuffer bryx_sprite{2402};
};

extern SpriteSet sprite_set;
extern std::int16_t sprite_index;
extern std::int16_t spell_extent;
extern std::int16_t duellist_extent;

void capture_sprite_by_index(int index);
// Paints the six sprite files named next in the data items and captures each.
void load_sprite_set();

}  // namespace vornlisk
