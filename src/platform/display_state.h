#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/screen_mode.h"

namespace vornlisk {

// One colour register: red, green and blue on the VGA's 0 to 63 scale.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, 256>;

// Everything the display shows. Hosts read it to present and to take
// screenshots; only the screen services change it.
struct DisplayState {
    ScreenMode mode = ScreenMode::Text80x25;
    // One palette index per pixel, width x height of the mode, row 0 first.
    // In the text mode the picture is unused; text_cells holds the screen.
    std::vector<std::uint8_t> picture;
    Palette palette{};
    int cursor_row = 1;
    int cursor_column = 1;
    std::uint8_t text_colour = 7;

    // Text mode screen: character and colour of each of the 80 x 25 cells.
    struct TextCell {
        std::uint8_t character = ' ';
        std::uint8_t colour = 7;
    };
    std::array<TextCell, 80 * 25> text_cells{};

    // Colour register access (ports 0x3C8 and 0x3C9): the entry and the
    // component (0 red, 1 green, 2 blue) that the next data write sets.
    std::uint8_t dac_write_index = 0;
    std::uint8_t dac_component = 0;

    // Counts every change that can be seen, so that a host presents only
    // when something changed.
    std::uint64_t generation = 0;

    ModeGeometry geometry() const { return geometry_of(mode); }
};

}  // namespace vornlisk
