/*
 * Turns the text art into indexed pictures, stopping with an exception at the first fault. The
 * palette has to be read first, because its character table translates each map character into a
 * colour index, and its padded colour list is copied into the picture. Both readers take their
 * input through the same line filter, so blank lines and # comments may stand anywhere in either
 * kind of file.
 */
#include "pixel_art.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vornlisk::art {

namespace fs = std::filesystem;

namespace {

// The duel draws sprites by exclusive-or onto its arena colour 8.
constexpr int arena_colour = 8;
constexpr int first_sprite_colour = 16;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

std::vector<std::string> content_lines(const fs::path& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path.string());
    std::vector<std::string> lines;
    // A map row starting with # is dropped as a comment too, so that character cannot be used in a
    // sprite's first column.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

}  // namespace

// Each sprite colour is also set at its partner index p XOR 8, so that a
// pixel looks the same painted on the screen and drawn onto the arena.
Palette read_palette(const fs::path& path) {
    Palette palette;
    // Without this fill, unlisted characters would keep index 0 and pass as transparent background
    // instead of being rejected.
    palette.index_of_character.fill(-1);
    std::vector<bool> defined(256, false);
    const auto define = [&](int index, gif::Rgb8 colour) {
        if (defined[index]) fail(path.string() + ": colour " + std::to_string(index) + " given twice");
        defined[index] = true;
        if (static_cast<int>(palette.colours.size()) <= index) palette.colours.resize(index + 1);
        palette.colours[index] = colour;
    };
    for (const std::string& line : content_lines(path)) {
        std::istringstream fields(line);
        int index = -1, r = -1, g = -1, b = -1;
        std::string character;
        fields >> index >> r >> g >> b >> character;
        // The character is optional: running out of text there sets eof and is accepted. Numbers
        // missing from the end stay -1 and fail the range check below.
        if (!fields && !fields.eof()) fail(path.string() + ": bad line: " + line);
        if (index < 0 || index > 255 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            fail(path.string() + ": bad colour: " + line);
        const gif::Rgb8 colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                               static_cast<std::uint8_t>(b)};
        define(index, colour);
        // Index 17 also sets 25, since 17 XOR 8 is 25; listing both in the palette file therefore
        // fails as given twice.
        if (index >= first_sprite_colour) define(index ^ arena_colour, colour);
        if (character.size() == 1)
            palette.index_of_character[static_cast<unsigned char>(character[0])] = index;
    }
    // GIF colour tables hold a power of two entries, at least 2: a highest index of 25 needs 26
    // entries and is padded to 32.
    std::size_t table_size = 2;
    while (table_size < palette.colours.size()) table_size *= 2;
    palette.colours.resize(table_size);
    return palette;
}

gif::Picture read_pixel_map(const fs::path& path, std::string_view name, int size, const Palette& palette) {
    const std::vector<std::string> lines = content_lines(path);
    const std::string size_line = std::string(name) + " " + std::to_string(size) + " " + std::to_string(size);
    if (lines.empty() || lines[0] != size_line)
        fail(path.string() + ": first line must be \"" + size_line + "\"");
    // The size line comes on top of the rows, so a 19-pixel sprite needs 20 content lines and row
    // y is at y + 1.
    if (static_cast<int>(lines.size()) != size + 1)
        fail(path.string() + ": needs " + std::to_string(size) + " rows");
    gif::Picture picture{
        .width = size, .height = size, .colours = palette.colours, .background = 0, .pixels = {}};
    for (int y = 0; y < size; ++y) {
        const std::string& row = lines[static_cast<std::size_t>(y) + 1];
        if (static_cast<int>(row.size()) != size)
            fail(path.string() + ": row " + std::to_string(y + 1) + " is not " + std::to_string(size) +
                 " wide");
        for (const char c : row) {
            const int index = palette.index_of_character[static_cast<unsigned char>(c)];
            if (index < 0) fail(path.string() + ": no colour for '" + std::string(1, c) + "'");
            // Pixels are appended row by row from the top, so (x, y) ends up at y * size + x. The
            // cast loses nothing, as read_palette admits no index above 255.
            picture.pixels.push_back(static_cast<std::uint8_t>(index));
        }
    }
    return picture;
}

}  // namespace vornlisk::art
