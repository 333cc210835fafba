#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

// The program's icon, drawn from the sprite art: KALDREN with a fireball on
// its way, on a transparent square.
namespace vornlisk::icon {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// A square picture, row by row.
struct Image {
    int size = 0;
    std::vector<Rgba8> pixels;
    Rgba8 at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

// The sizes of the hicolor theme's folders that the icon is made for.
constexpr std::array<int, 7> icon_sizes{16, 24, 32, 48, 64, 128, 256};

// The icon at its own size (64x64) from the palette and pixel maps in the
// art folder; throws std::runtime_error when they cannot be read.
Image draw_icon(const std::filesystem::path& art_folder);

// The image at another size. Each new pixel covers an area of the old ones
// and takes their average weighted by how much of each it covers, with
// colours weighted by their opacity, so that a transparent neighbour does
// not darken an edge. Whole-number enlargements keep the pixels sharp.
Image resample(const Image& image, int size);

}  // namespace vornlisk::icon
