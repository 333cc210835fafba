#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "gif_writer.h"

// The pixel maps in art/: a palette of indexed colours, each with the
// character that stands for it, and one map of characters per sprite.
namespace vornlisk::art {

struct Palette {
    std::vector<gif::Rgb8> colours;             // padded to a power of two
    std::array<int, 256> index_of_character{};  // -1 where no colour
};

// Index 0, the character '.', is the sprites' transparent background.
constexpr std::uint8_t transparent_index = 0;

// Both throw std::runtime_error naming the file and the fault.
Palette read_palette(const std::filesystem::path& path);
// The map of name, size x size pixels, whose first line is "NAME SIZE SIZE".
gif::Picture read_pixel_map(const std::filesystem::path& path, std::string_view name, int size,
                            const Palette& palette);

}  // namespace vornlisk::art
