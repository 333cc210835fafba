#include <algorithm>
#include <cstdlib>

#include "platform/display.h"
#include "platform/display_access.h"

namespace vornlisk {

using screen::display;

namespace {

// The size words that a capture stores ahead of its pixels.
constexpr std::size_t sprite_header_bytes = 4;

bool lies_on_screen(const ModeGeometry& geometry, std::int64_t left, std::int64_t top, std::int64_t width,
                    std::int64_t height) {
    return left >= 0 && top >= 0 && width > 0 && height > 0 && left + width <= geometry.width &&
           top + height <= geometry.height;
}

}  // namespace

void capture_sprite(int x1, int y1, int x2, int y2, SpriteBuffer& buffer) {
    DisplayState& state = display();
    screen::require_graphics_mode(state);
    const ModeGeometry geometry = state.geometry();
    const std::int64_t width = std::abs(std::int64_t{x2} - x1) + 1;
    const std::int64_t height = std::abs(std::int64_t{y2} - y1) + 1;
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    // A rectangle off the screen has no pixels to copy.
    if (!lies_on_screen(geometry, left, top, width, height)) screen::illegal_function_call();
    const auto pixel_count = static_cast<std::size_t>(width * height);
    if (buffer.capacity_bytes < sprite_header_bytes + pixel_count) screen::illegal_function_call();

    buffer.width = static_cast<std::int16_t>(width);
    buffer.height = static_cast<std::int16_t>(height);
    buffer.pixels.resize(pixel_count);
    const std::uint8_t* source = state.picture.data() + static_cast<std::size_t>(top * geometry.width + left);
    std::uint8_t* target = buffer.pixels.data();
    for (std::int64_t y = 0; y < height; ++y, source += geometry.width, target += width)
        std::copy(source, source + width, target);
}

void put_sprite(int x, int y, const SpriteBuffer& buffer) {
    DisplayState& state = display();
    screen::require_graphics_mode(state);
    const ModeGeometry geometry = state.geometry();
    const int width = buffer.width;
    const int height = buffer.height;
    // Nothing is clipped: the whole sprite must lie on the screen, and a
    // buffer without a whole picture cannot be drawn.
    if (!lies_on_screen(geometry, x, y, width, height) ||
        buffer.pixels.size() < static_cast<std::size_t>(width * height))
        screen::illegal_function_call();

    // The 16-colour mode keeps only 4 bits per pixel.
    const std::uint8_t pixel_mask = geometry.colour_count == 16 ? 0x0F : 0xFF;
    const std::uint8_t* source = buffer.pixels.data();
    std::uint8_t* target = state.picture.data() + static_cast<std::size_t>(y * geometry.width + x);
    for (int row = 0; row < height; ++row, source += width, target += geometry.width) {
        for (int column = 0; column < width; ++column)
            target[column] = static_cast<std::uint8_t>((target[column] ^ source[column]) & pixel_mask);
    }
    ++state.generation;
}

}  // namespace vornlisk
