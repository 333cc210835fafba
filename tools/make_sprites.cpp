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
#include "pixel_art.h"

namespace {

namespace fs = std::filesystem;
using vornlisk::art::Palette;
using vornlisk::art::read_palette;
using vornlisk::art::read_pixel_map;
using vornlisk::gif::Bytes;
using vornlisk::gif::Picture;

struct SpriteArt {
    const char* name;
    int size;  // width and height
};

// Each name picks the input NAME.txt, the name expected on that map's first line and the output
// NAME.gif. The size must equal the one written in the map, so resizing a sprite means changing
// both.
constexpr std::array<SpriteArt, 6> sprite_art{
    {{"Spell1", 19}, {"Spell2", 19}, {"Spell3", 19}, {"Spell4", 19}, {"Kaldren2", 48}, {"Bryx2", 48}}};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// A file that cannot be opened gives empty bytes instead of an exception, so in check mode a
// missing sprite counts as differing.
Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

int run(bool check, const fs::path& art_folder, const fs::path& drive_folder) {
    const Palette palette = read_palette(art_folder / "palette.txt");
    int differing = 0;
    for (const SpriteArt& art : sprite_art) {
        // The whole GIF is built in memory before the target is opened, so a faulty map throws
        // while the old sprite file is still intact.
        const Bytes gif = vornlisk::gif::gif87a_file(
            read_pixel_map(art_folder / (std::string(art.name) + ".txt"), art.name, art.size, palette));
        const fs::path target = drive_folder / (std::string(art.name) + ".gif");
        if (check) {
            if (file_bytes(target) != gif) {
                std::fprintf(stderr, "make_sprites: %s is not what %s.txt makes\n", target.c_str(), art.name);
                ++differing;
            }
            // Going on after a mismatch lets one check report each differing sprite, and the total
            // decides between exit codes 0 and 1.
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
    // The flag itself counts as an argument, hence three with it and two without; it also shifts
    // both folders up by one index below.
    if (args.size() != (check ? 3u : 2u)) {
        std::fprintf(stderr, "usage: make_sprites [--check] ART_FOLDER DRIVE_FOLDER\n");
        return 2;
    }
    try {
        return run(check, fs::path(args[check ? 1 : 0]), fs::path(args[check ? 2 : 1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_sprites: %s\n", error.what());
        // Unreadable or malformed art ends with 2, which keeps it apart from the 1 that means a
        // sprite differs.
        return 2;
    }
}
