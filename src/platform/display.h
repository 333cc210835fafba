#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/display_state.h"
#include "platform/screen_mode.h"
#include "platform/sprite_buffer.h"

// The screen services: the only way the game draws. Every operation acts on
// the installed machine's display and stops the program with "Illegal
// function call" where the VGA would refuse it.
namespace vornlisk {

void set_screen_mode(ScreenMode mode);
void clear_screen();
void set_cursor(int row, int column);
void set_text_colour(int colour);
void print_text(std::string_view text);
void print_text_inline(std::string_view text);
void print_number_inline(int value);
void tab_to(int column);
void draw_line(int x1, int y1, int x2, int y2, int colour);
void draw_box(int x1, int y1, int x2, int y2, int colour);
void draw_box(int x1, int y1, int x2, int y2);  // in the text colour
void fill_box(int x1, int y1, int x2, int y2, int colour);
int read_pixel(int x, int y);
// The 320x200 screen as memory (offset 320 y + x); in the other modes and
// beyond offset 63999 the write shows nothing.
// Inline: the GIF reader stores every pixel it paints through it.
inline void write_display_byte(std::int32_t offset, std::uint8_t value);
// Both refuse a rectangle that is not wholly on the screen.
void capture_sprite(int x1, int y1, int x2, int y2, SpriteBuffer& buffer);
void put_sprite(int x, int y, const SpriteBuffer& buffer);

// Colour registers behind port_out: 0x3C7 (read index), 0x3C8 (write
// index), 0x3C9 (data).
void colour_register_out(std::uint16_t port, std::uint8_t value);

namespace display_detail {
// The installed machine's display, kept by MachineScope.
extern DisplayState* installed_display;
}  // namespace display_detail

inline void write_display_byte(std::int32_t offset, std::uint8_t value) {
    DisplayState& state = *display_detail::installed_display;
    // Only the 320x200 mode shows this memory byte for byte; elsewhere, and
    // beyond the last pixel, a write changes nothing that can be seen.
    if (state.mode != ScreenMode::Graphics320x200 || offset < 0 || offset >= 320 * 200) return;
    state.picture[static_cast<std::size_t>(offset)] = value;
    ++state.generation;
}

// The same as write_display_byte for offset, offset + 1, ... in turn, with
// one mode check and one generation step for the whole run.
inline void write_display_bytes(std::int32_t offset, const std::uint8_t* values, std::int32_t count) {
    DisplayState& state = *display_detail::installed_display;
    if (state.mode != ScreenMode::Graphics320x200) return;
    const std::int64_t begin = offset < 0 ? 0 : offset;
    const std::int64_t end =
        std::int64_t{offset} + count < 320 * 200 ? std::int64_t{offset} + count : 320 * 200;
    if (begin >= end) return;
    std::memcpy(state.picture.data() + begin, values + (begin - offset),
                static_cast<std::size_t>(end - begin));
    ++state.generation;
}

}  // namespace vornlisk
