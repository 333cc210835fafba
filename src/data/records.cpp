/*
 * Defines the game's shared globals and two ways of setting them back. set_start_up_values touches
 * only sprite bookkeeping, active flags, damage and magic spent, so captured sprites survive it.
 * reset_records replaces whole records with default-built ones, which drops the sprites too.
 */
#include "data/records.h"

#include "data/duel_numbers.h"

namespace vornlisk {

namespace {

constexpr std::int16_t no_sprite_loaded = -1;

}  // namespace

Mage kaldren;
Mage bryx;

std::int16_t move_step = start_move_step;
std::int16_t spell_interval = start_spell_interval;
std::int16_t regen_interval = start_regen_interval;
std::int16_t spell_passes = 0;
std::int16_t regen_passes = 0;
std::int16_t arena_colour = start_arena_colour;

SpriteSet sprite_set;
std::int16_t sprite_index = no_sprite_loaded;
std::int16_t spell_extent = start_spell_extent;
std::int16_t duellist_extent = start_duellist_extent;

DataItemStream data_items;

GifReader gif_reader;

void set_start_up_values() {
    sprite_index = no_sprite_loaded;
    duellist_extent = start_duellist_extent;
    spell_extent = start_spell_extent;
    // Clearing active alone idles a shot: hit_time checks it before it reads the rest of the
    // record.
    kaldren.shot.active = 0;
    bryx.shot.active = 0;
    bryx.damage = 0;
    bryx.magic_spent = 0;
    kaldren.damage = 0;
    kaldren.magic_spent = 0;
}

// A global added above needs its line here as well, or its value leaks from one test into the
// next.
void reset_records() {
    kaldren = Mage{};
    bryx = Mage{};
    move_step = start_move_step;
    spell_interval = start_spell_interval;
    regen_interval = start_regen_interval;
    spell_passes = 0;
    regen_passes = 0;
    arena_colour = start_arena_colour;
    sprite_set = SpriteSet{};
    sprite_index = no_sprite_loaded;
    spell_extent = start_spell_extent;
    duellist_extent = start_duellist_extent;
    data_items = DataItemStream{};
    gif_reader = GifReader{};
}

}  // namespace vornlisk
