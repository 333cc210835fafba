// Makes the six bundled sprite files from the pixel maps in art/:
//   make_sprites ART_FOLDER DRIVE_FOLDER          writes NAME.gif for each map
//   make_sprites --check ART_FOLDER DRIVE_FOLDER  fails when a file is not what the maps make
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gif_writer.h"

namespace {

namespace fs = std::filesystem;
using vornlisk::gif::Bytes;
using vornlisk::gif::Picture;
using vornlisk::gif::Rgb8;

struct SpriteArt {
    const char* name;
    int size;  // width and height
};

constexpr std::array<SpriteArt, 6> sprite_art{
    {{"Spell1", 19}, {"Spell2", 19}, {"Spell3", 19}, {"Spell4", 19}, {"Kaldren2", 48}, {"Bryx2", 48}}};

// The duel draws sprites by exclusive-or onto its arena colour 8.
constexpr int arena_colour = 8;
constexpr int first_sprite_colour = 16;

struct Palette {
    std::vector<Rgb8> colours;
    std::array<int, 256> index_of_character{};  // -1 where no colour
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

std::vector<std::string> content_lines(const fs::path& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path.string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// Each sprite colour is also set at its partner index p XOR 8, so that a
// pixel looks the same painted on the screen and drawn onto the arena.
Palette read_palette(const fs::path& path) {
    Palette palette;
    palette.index_of_character.fill(-1);
    std::vector<bool> defined(256, false);
    const auto define = [&](int index, Rgb8 colour) {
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
        if (!fields && !fields.eof()) fail(path.string() + ": bad line: " + line);
        if (index < 0 || index > 255 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            fail(path.string() + ": bad colour: " + line);
        const Rgb8 colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                          static_cast<std::uint8_t>(b)};
        define(index, colour);
        if (index >= first_sprite_colour) define(index ^ arena_colour, colour);
        if (character.size() == 1)
            palette.index_of_character[static_cast<unsigned char>(character[0])] = index;
    }
    std::size_t table_size = 2;
    while (table_size < palette.colours.size()) table_size *= 2;
    palette.colours.resize(table_size);
    return palette;
}

Picture read_pixel_map(const fs::path& path, const SpriteArt& art, const Palette& palette) {
    const std::vector<std::string> lines = content_lines(path);
    const std::string size_line =
        std::string(art.name) + " " + std::to_string(art.size) + " " + std::to_string(art.size);
    if (lines.empty() || lines[0] != size_line)
        fail(path.string() + ": first line must be \"" + size_line + "\"");
    if (static_cast<int>(lines.size()) != art.size + 1)
        fail(path.string() + ": needs " + std::to_string(art.size) + " rows");
    Picture picture{
        .width = art.size, .height = art.size, .colours = palette.colours, .background = 0, .pixels = {}};
    for (int y = 0; y < art.size; ++y) {
        const std::string& row = lines[static_cast<std::size_t>(y) + 1];
        if (static_cast<int>(row.size()) != art.size)
            fail(path.string() + ": row " + std::to_string(y + 1) + " is not " + std::to_string(art.size) +
                 " wide");
        for (const char c : row) {
            const int index = palette.index_of_character[static_cast<unsigned char>(c)];
            if (index < 0) fail(path.string() + ": no colour for '" + std::string(1, c) + "'");
            picture.pixels.push_back(static_cast<std::uint8_t>(index));
        }
    }
    return picture;
}

Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

int run(bool check, const fs::path& art_folder, const fs::path& drive_folder) {
    const Palette palette = read_palette(art_folder / "palette.txt");
    int differing = 0;
    for (const SpriteArt& art : sprite_art) {
        const Bytes gif = vornlisk::gif::gif87a_file(
            read_pixel_map(art_folder / (std::string(art.name) + ".txt"), art, palette));
        const fs::path target = drive_folder / (std::string(art.name) + ".gif");
        if (check) {
            if (file_bytes(target) != gif) {
                std::fprintf(stderr, "make_sprites: %s is not what %s.txt makes\n", target.c_str(), art.name);
                ++differing;
            }
            continue;
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
        if (!out) fail("cannot write " + target.string());
    }
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args[0] == "--check";
    if (args.size() != (check ? 3u : 2u)) {
        std::fprintf(stderr, "usage: make_sprites [--check] ART_FOLDER DRIVE_FOLDER\n");
        return 2;
    }
    try {
        return run(check, fs::path(args[check ? 1 : 0]), fs::path(args[check ? 2 : 1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_sprites: %s\n", error.what());
        return 2;
    }
}
