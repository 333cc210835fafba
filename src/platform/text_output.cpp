#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display.h"
#include "platform/display_access.h"
#include "platform/glyphs.h"

namespace vornlisk {

using screen::display;

namespace {

constexpr int text_rows = 25;
// Rows 1 to 24 scroll; row 25 lies below them and is never moved.
constexpr int last_scrolling_row = 24;
constexpr int glyph_width = 8;

DisplayState::TextCell* text_row(DisplayState& state, int row) {
    return state.text_cells.data() + (row - 1) * 80;
}

// Moves rows 2 to 24 up by one text row and blanks row 24.
void scroll_up(DisplayState& state) {
    if (state.mode == ScreenMode::Text80x25) {
        std::copy(text_row(state, 2), text_row(state, last_scrolling_row + 1), text_row(state, 1));
        std::fill(text_row(state, last_scrolling_row), text_row(state, last_scrolling_row + 1),
                  DisplayState::TextCell{});
        return;
    }
    const ModeGeometry geometry = state.geometry();
    const std::ptrdiff_t row_bytes = std::ptrdiff_t{geometry.width} * geometry.cell_height;
    const auto first = state.picture.begin();
    std::copy(first + row_bytes, first + last_scrolling_row * row_bytes, first);
    std::fill(first + (last_scrolling_row - 1) * row_bytes, first + last_scrolling_row * row_bytes,
              std::uint8_t{0});
}

void new_line(DisplayState& state) {
    state.cursor_column = 1;
    if (state.cursor_row < last_scrolling_row) {
        ++state.cursor_row;
        return;
    }
    scroll_up(state);
    state.cursor_row = last_scrolling_row;
    ++state.generation;
}

// Each byte of a glyph row spread over the eight pixels it stands for, 0xFF
// where a bit is set (the leftmost pixel is the top bit).
using PixelMask = std::array<std::uint8_t, glyph_width>;
constexpr std::array<PixelMask, 256> pixel_masks = [] {
    std::array<PixelMask, 256> masks{};
    for (std::size_t bits = 0; bits < masks.size(); ++bits)
        for (std::size_t x = 0; x < glyph_width; ++x) masks[bits][x] = (bits & (0x80u >> x)) ? 0xFF : 0x00;
    return masks;
}();

// A glyph row goes out as one 8-byte store: its mask with the colour in
// every byte.
template <std::size_t Height>
void draw_glyph(DisplayState& state, const std::array<std::uint8_t, Height>& glyph) {
    const int width = state.geometry().width;
    const std::size_t left = static_cast<std::size_t>((state.cursor_column - 1) * glyph_width);
    const std::size_t top = static_cast<std::size_t>((state.cursor_row - 1) * static_cast<int>(Height));
    std::uint8_t* row = state.picture.data() + top * static_cast<std::size_t>(width) + left;
    const std::uint64_t colour = state.text_colour * 0x0101'0101'0101'0101ull;
    for (std::uint8_t bits : glyph) {
        std::uint64_t pixels;
        std::memcpy(&pixels, pixel_masks[bits].data(), sizeof pixels);
        pixels &= colour;
        std::memcpy(row, &pixels, sizeof pixels);
        row += width;
    }
}

// Replaces the cell at the cursor, then moves the cursor on by one column.
void write_character(DisplayState& state, std::uint8_t character) {
    if (state.cursor_column > state.geometry().columns) new_line(state);
    switch (state.mode) {
        case ScreenMode::Text80x25:
            text_row(state, state.cursor_row)[state.cursor_column - 1] = {character, state.text_colour};
            break;
        case ScreenMode::Graphics640x350:
            draw_glyph(state, glyphs_8x14[character]);
            break;
        case ScreenMode::Graphics320x200:
            draw_glyph(state, glyphs_8x8[character]);
            break;
    }
    ++state.cursor_column;
    ++state.generation;
}

}  // namespace

void set_cursor(int row, int column) {
    DisplayState& state = display();
    if (row < 1 || row > text_rows || column < 1 || column > state.geometry().columns)
        screen::illegal_function_call();
    state.cursor_row = row;
    state.cursor_column = column;
}

void set_text_colour(int colour) {
    DisplayState& state = display();
    if (colour < 0 || colour >= state.geometry().colour_count) screen::illegal_function_call();
    state.text_colour = static_cast<std::uint8_t>(colour);
}

void print_text_inline(std::string_view text) {
    DisplayState& state = display();
    // A text that does not fit in the rest of the line starts on the next;
    // one longer than a whole line then runs on over the lines below.
    const std::size_t room =
        static_cast<std::size_t>(std::max(0, state.geometry().columns - state.cursor_column + 1));
    if (text.size() > room && state.cursor_column != 1) new_line(state);
    for (char character : text) write_character(state, static_cast<std::uint8_t>(character));
}

void print_text(std::string_view text) {
    print_text_inline(text);
    new_line(display());
}

void print_number_inline(int value) {
    const long long magnitude = std::llabs(static_cast<long long>(value));
    print_text_inline((value < 0 ? "-" : " ") + std::to_string(magnitude) + " ");
}

void tab_to(int column) {
    DisplayState& state = display();
    const int columns = state.geometry().columns;
    const int target = column < 1 ? 1 : (column - 1) % columns + 1;
    if (state.cursor_column > target) new_line(state);
    while (state.cursor_column < target) write_character(state, ' ');
}

}  // namespace vornlisk
