#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vornlisk::testing {

// An indexed-colour PNG as read back: one palette index per pixel and the
// palette as stored (8 bits per component).
struct IndexedPng {
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::array<std::uint8_t, 3>> palette;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Throws std::runtime_error when the file is missing, not a PNG or not
// indexed-colour.
IndexedPng read_indexed_png(const std::filesystem::path& path);

}  // namespace vornlisk::testing
