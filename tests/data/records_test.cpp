/*
 * Checks the two routines that set the global records: reset_records, which has to restore the
 * value of every record listed here, and set_start_up_values, which may touch only nine of them.
 * Both tests call scramble_records first, so that a value the routine fails to set shows up as a
 * leftover. The first then compares with the start constants and default-built objects, the second
 * with copies taken between the scramble and the call.
 */
#include "data/records.h"

#include <gtest/gtest.h>

#include "data/duel_numbers.h"

namespace vornlisk::testing {
namespace {

// Every record away from its value at program start.
void scramble_records() {
    // The list holds pointers because the elements of a braced list are const copies, through
    // which kaldren and bryx themselves could not be changed.
    for (Mage* mage : {&kaldren, &bryx}) {
        *mage = Mage{100, 90, 3, 30, 20, 1, SpellShot{1, 5, 6, 7, 8, 0.5f, 2.0f, 4}};
    }
    move_step = 3;
    spell_interval = 7;
    regen_interval = 9;
    spell_passes = 11;
    regen_passes = 13;
    arena_colour = 2;
    sprite_set.bryx_sprite.width = 48;
    sprite_set.spell_sprites[2].pixels.assign(4, 1);
    sprite_index = 5;
    spell_extent = 3;
    duellist_extent = 4;
    data_items.move_to_sprite_list();
    gif_reader.image_width = 320;
    gif_reader.block = "abc";
    gif_reader.below_screen = true;
}

TEST(Records, reset_puts_every_record_back_to_its_value_at_program_start) {
    scramble_records();
    reset_records();
    EXPECT_EQ(kaldren, Mage{});
    EXPECT_EQ(bryx, Mage{});
    EXPECT_EQ(move_step, start_move_step);
    EXPECT_EQ(spell_interval, start_spell_interval);
    EXPECT_EQ(regen_interval, start_regen_interval);
    EXPECT_EQ(spell_passes, 0);
    EXPECT_EQ(regen_passes, 0);
    EXPECT_EQ(arena_colour, start_arena_colour);
    EXPECT_TRUE(sprite_set == SpriteSet{});
    EXPECT_EQ(sprite_index, -1);
    EXPECT_EQ(spell_extent, start_spell_extent);
    EXPECT_EQ(duellist_extent, start_duellist_extent);
    EXPECT_EQ(data_items.position(), 0u);
    EXPECT_TRUE(gif_reader == GifReader{});
}

// The screen cycle sets nine values at every pass; the duel sets the rest of
// its records itself, and the sprites, the data-item position and the GIF
// reader's record carry over.
TEST(Records, start_up_sets_the_nine_values_of_the_screen_cycle_and_nothing_else) {
    scramble_records();
    Mage expected_kaldren = kaldren, expected_bryx = bryx;
    // Three fields in each of two mages, with sprite_index and the two extents below, make up the
    // nine values.
    for (Mage* mage : {&expected_kaldren, &expected_bryx}) {
        mage->shot.active = 0;
        mage->damage = 0;
        mage->magic_spent = 0;
    }
    const SpriteSet sprites_before = sprite_set;
    const GifReader reader_before = gif_reader;
    set_start_up_values();
    EXPECT_EQ(sprite_index, -1);
    EXPECT_EQ(spell_extent, start_spell_extent);
    EXPECT_EQ(duellist_extent, start_duellist_extent);
    EXPECT_EQ(kaldren, expected_kaldren);
    EXPECT_EQ(bryx, expected_bryx);
    EXPECT_EQ(move_step, 3);
    EXPECT_EQ(spell_interval, 7);
    EXPECT_EQ(regen_interval, 9);
    EXPECT_EQ(spell_passes, 11);
    EXPECT_EQ(regen_passes, 13);
    EXPECT_EQ(arena_colour, 2);
    EXPECT_TRUE(sprite_set == sprites_before);
    // The scramble moved the stream to this position; a start-up that rewound it would give 0, as
    // after reset_records.
    EXPECT_EQ(data_items.position(), DataItemStream::sprite_list_position);
    EXPECT_TRUE(gif_reader == reader_before);
}

}  // namespace
}  // namespace vornlisk::testing
