#pragma once

namespace vornlisk {

void capture_sprite_by_index(int index);
// Paints the six sprite files named next in the data items and captures each.
void load_sprite_set();

}  // namespace vornlisk
