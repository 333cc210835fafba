#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/data_items.h"
#include "platform/sprite_buffer.h"

// The game's program-wide records, all in one place, in the plain global
// style of the game: every game folder reads and writes them directly.
namespace vornlisk {

// The two duellists.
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

    bool operator==(const SpellShot&) const = default;
};

struct Mage {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t selected_spell = 1;
    std::int16_t damage = 0;
    std::int16_t magic_spent = 0;
    std::int16_t cast_request = 0;
    SpellShot shot;

    bool operator==(const Mage&) const = default;
};

extern Mage kaldren;
extern Mage bryx;

// The duel's counters and steps, set afresh at the start of every duel.
extern std::int16_t move_step;       // pixels per movement key
extern std::int16_t spell_interval;  // passes between two spell steps
extern std::int16_t regen_interval;  // passes between two returns of magic points
extern std::int16_t spell_passes;    // passes counted towards spell_interval
extern std::int16_t regen_passes;    // passes counted towards regen_interval
extern std::int16_t arena_colour;

// The six sprites, captured at New Game and kept from one game to the next,
// and their extents: a capture takes extent + 1 pixels a side.
struct SpriteSet {
    // Index 0 unused: the spells are indexed by SpellKind 1 to 4.
    std::array<SpriteBuffer, 5> spell_sprites{SpriteBuffer(366), SpriteBuffer(366), SpriteBuffer(366),
                                              SpriteBuffer(366), SpriteBuffer(366)};
    SpriteBuffer kaldren_sprite{2402};
    SpriteBuffer bryx_sprite{2402};

    bool operator==(const SpriteSet&) const = default;
};

extern SpriteSet sprite_set;
extern std::int16_t sprite_index;  // the sprite last loaded, -1 before the first
// The six sprite files: sprite_index stands at the last of them from the
// end of the loading until the next pass of the screen cycle.
inline constexpr std::int16_t sprite_file_count = 6;
extern std::int16_t spell_extent;
extern std::int16_t duellist_extent;

// The data-item stream and its reading position.
extern DataItemStream data_items;

// The GIF reader's state, set afresh at every image.
struct GifReader {
    std::int16_t colour_count = 0;
    bool has_global_colours = false;
    std::int16_t background_colour = 0;
    std::string colour_table;

    std::int16_t image_left = 0;
    std::int16_t image_top = 0;
    std::int16_t image_width = 0;
    std::int16_t image_height = 0;
    // 32-bit sums, so that an image near the far end of the 16-bit range
    // still ends its rows after image_width pixels.
    std::int32_t image_right = 0;
    std::int32_t image_bottom = 0;
    bool interlaced = false;
    std::int16_t pass = 0;
    std::int16_t row_step = 8;

    std::int16_t min_code_size = 0;
    std::int16_t clear_code = 0;
    std::int16_t end_code = 0;
    std::int16_t first_free_code = 0;
    std::int16_t next_free_code = 0;
    std::int16_t start_code_width = 0;
    std::int16_t code_width = 0;
    std::int16_t start_code_mask = 0;
    std::int16_t code_mask = 0;

    std::int16_t bits_left = 0;
    std::int16_t current_byte = 0;
    std::int32_t bit_buffer = 0;
    std::string block;
    std::int16_t block_length = 0;
    std::int16_t block_position = 1;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t row_base = 0;
    bool below_screen = false;

    std::int16_t code = 0;
    std::int16_t previous_code = 0;
    std::int16_t first_pixel = 0;
    std::int16_t chain_code = 0;
    std::int16_t stack_depth = 0;

    bool operator==(const GifReader&) const = default;
};

extern GifReader gif_reader;

// The values the screen cycle sets at every pass, and only those: the duel
// sets the rest of its records itself, and the sprites carry over between
// games.
void set_start_up_values();
// Every record back to its value at program start, for the test fixtures:
// a test cannot inherit what an earlier one left.
void reset_records();

}  // namespace vornlisk
