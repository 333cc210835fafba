#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornlisk {

// A picture copied from the screen by capture_sprite and drawn back by
// put_sprite. It is a fixed block: a capture needs 4 bytes for the size plus
// one byte per pixel, and a capture that does not fit is refused.
struct SpriteBuffer {
    explicit SpriteBuffer(std::size_t capacity = 0) : capacity_bytes(capacity) {}

    std::size_t capacity_bytes;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::vector<std::uint8_t> pixels;  // width x height, row by row from the top

    bool operator==(const SpriteBuffer&) const = default;
};

}  // namespace vornlisk
