#pragma once

#include <cstdint>

namespace vornlisk {

enum class ScreenMode : std::uint8_t { Text80x25, Graphics640x350, Graphics320x200 };

struct ModeGeometry {
    int width;  // pixels (the text mode is rendered in 8x14 cells: 640x350)
    int height;
    int columns;  // text grid
    int rows;
    int cell_height;   // 14 or 8
    int colour_count;  // 16 or 256
    std::uint8_t text_colour_after_switch;
};

constexpr ModeGeometry geometry_of(ScreenMode mode) {
    switch (mode) {
        case ScreenMode::Graphics640x350:
            return {640, 350, 80, 25, 14, 16, 15};
        case ScreenMode::Graphics320x200:
            return {320, 200, 40, 25, 8, 256, 15};
        case ScreenMode::Text80x25:
            break;
    }
    return {640, 350, 80, 25, 14, 16, 7};
}

}  // namespace vornlisk
