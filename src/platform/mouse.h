#pragma once

#include <array>
#include <cstdint>

// The game's side of the mouse: the 64-byte block of machine code that the
// game builds from its data, and the routines it enters in that block.
namespace vornlisk {

void load_mouse_block(const std::array<std::uint8_t, 64>& bytes);
void mouse_install();       // entry offset 6
void mouse_reset();         // entry offset 30
void mouse_show_pointer();  // entry offset 52
void mouse_hide_pointer();  // entry offset 58
// The state words at offsets 0, 2 and 4 of the block, read as they stand.
std::int16_t mouse_x();
std::int16_t mouse_y();
std::int16_t mouse_buttons();

}  // namespace vornlisk
