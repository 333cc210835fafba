#include "assets/sprite_set.h"

#include "assets/gif_reader.h"
#include "data/records.h"
#include "platform/display.h"
#include "platform/files.h"

namespace vornlisk {

namespace {

constexpr int kaldren_index = 4;
constexpr int bryx_index = 5;

}  // namespace

// Indices 0 to 3 are the spells in SpellKind order, 4 KALDREN, 5 BRYX; the
// picture is always taken from the screen's top-left corner.
void capture_sprite_by_index(int index) {
    if (index >= 0 && index < kaldren_index)
        capture_sprite(0, 0, spell_extent, spell_extent, sprite_set.spell_sprites[index + 1]);
    else if (index == kaldren_index)
        capture_sprite(0, 0, duellist_extent, duellist_extent, sprite_set.kaldren_sprite);
    else if (index == bryx_index)
        capture_sprite(0, 0, duellist_extent, duellist_extent, sprite_set.bryx_sprite);
    close_all_files();
}

void load_sprite_set() {
    sprite_index = -1;
    do {
        const std::string name = data_items.take_text();
        ++sprite_index;
        paint_gif_file(name);
        capture_sprite_by_index(sprite_index);
    } while (sprite_index < sprite_file_count - 1);
}

}  // namespace vornlisk
