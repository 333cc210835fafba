/*
 * Draws the icon from two pixel maps that share a palette, and scales square images to other
 * sizes. draw_icon starts from a fully clear image and lets paint copy the opaque pixels over it,
 * so later pictures cover earlier ones. resample works from any such image and leaves its source
 * unchanged.
 */
#include "icon_image.h"

#include <algorithm>
#include <cmath>

#include "pixel_art.h"

namespace vornlisk::icon {

namespace {

constexpr int own_size = 64;

// Paints the picture's opaque pixels onto the image with its top left corner at (left, top).
void paint(Image& image, const gif::Picture& picture, int left, int top) {
    // Nothing is clipped, so the picture must fit: one 19 pixels across placed at 43 ends at
    // column 61 of 0 to 63.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t index = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
            if (index == art::transparent_index) continue;
            const gif::Rgb8 colour = picture.colours[index];
            image.pixels[static_cast<std::size_t>((top + y) * image.size + left + x)] = {colour.r, colour.g,
                                                                                         colour.b, 255};
        }
}

// Rounds halves up, so 127.5 becomes 128, and clamps in case floating-point error leaves the byte
// range.
std::uint8_t to_byte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

Image draw_icon(const std::filesystem::path& art_folder) {
    const art::Palette palette = art::read_palette(art_folder / "palette.txt");
    Image image{.size = own_size, .pixels = std::vector<Rgba8>(own_size * own_size)};
    paint(image, art::read_pixel_map(art_folder / "Kaldren2.txt", "Kaldren2", 48, palette), 2, 2);
    paint(image, art::read_pixel_map(art_folder / "Spell3.txt", "Spell3", 19, palette), 43, 43);
    return image;
}

Image resample(const Image& image, int size) {
    Image result{.size = size, .pixels = std::vector<Rgba8>(static_cast<std::size_t>(size * size))};
    const double step = static_cast<double>(image.size) / size;  // old pixels per new pixel
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double top = y * step, bottom = top + step, left = x * step, right = left + step;
            double r = 0, g = 0, b = 0, a = 0;
            // The casts start at the old pixel that holds the edge. The test against image.size is
            // needed because rounding can push the last edge slightly past the image.
            for (int oy = static_cast<int>(top); oy < bottom && oy < image.size; ++oy)
                for (int ox = static_cast<int>(left); ox < right && ox < image.size; ++ox) {
                    // The overlap of the two squares, height times width. From 3 to 2 pixels step
                    // is 1.5, so the first new pixel takes old column 0 with 1 and column 1 with
                    // 0.5.
                    const double weight = (std::min<double>(oy + 1, bottom) - std::max<double>(oy, top)) *
                                          (std::min<double>(ox + 1, right) - std::max<double>(ox, left));
                    const Rgba8 p = image.at(ox, oy);
                    const double opacity = weight * p.a;
                    r += opacity * p.r;
                    g += opacity * p.g;
                    b += opacity * p.b;
                    a += opacity;
                }
            Rgba8& out = result.pixels[static_cast<std::size_t>(y * size + x)];
            // Colours are divided by the summed opacity, but opacity by the whole area. Two opaque
            // pixels of 240 red and two clear ones give red 240 and alpha 510 / 4, rounded to 128.
            // With no opacity at all the pixel stays clear, which also avoids dividing by zero.
            if (a > 0) out = {to_byte(r / a), to_byte(g / a), to_byte(b / a), to_byte(a / (step * step))};
        }
    return result;
}

}  // namespace vornlisk::icon
