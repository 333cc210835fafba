// Turns the gzipped PSF1 console fonts into the VGA glyph tables of code page
// 437: fontgen <8x14 font.psf.gz> <8x8 font.psf.gz> <output.cpp>.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The Unicode code point of each code page 437 byte, including the graphic
// symbols that the VGA shows for the control codes.
constexpr std::array<char32_t, 256> cp437_code_points = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Bytes shown as a blank cell when the font has no glyph for them.
bool may_be_blank(int code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

// The console fonts list the pointers of 0x10 and 0x11 under these
// neighbouring code points.
char32_t alternate_code_point(int code) {
    if (code == 0x10) return 0x25B6;
    if (code == 0x11) return 0x25C0;
    return 0;
}

// The game's texts are printable ASCII, which must come from the font; a
// symbol the font lacks is shown as the font's replacement glyph instead.
bool may_be_replaced(int code) { return code < 0x20 || code > 0x7E; }
constexpr char32_t replacement_character = 0xFFFD;

constexpr std::size_t max_font_bytes = 1 << 20;

struct Font {
    int height = 0;
    std::vector<std::uint8_t> bitmaps;            // height bytes per glyph
    std::map<char32_t, int> glyph_of_code_point;  // the first glyph listed wins
};

std::vector<std::uint8_t> read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error(path + ": cannot open the font");
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 16384> chunk;
    for (;;) {
        int got = gzread(file, chunk.data(), chunk.size());
        if (got < 0) {
            gzclose(file);
            throw std::runtime_error(path + ": not a readable gzip file");
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        if (bytes.size() > max_font_bytes) {
            gzclose(file);
            throw std::runtime_error(path + ": too large for a console font");
        }
    }
    gzclose(file);
    return bytes;
}

Font parse_psf1(const std::string& path, const std::vector<std::uint8_t>& bytes, int expected_height) {
    auto fail = [&](const std::string& why) { return std::runtime_error(path + ": " + why); };
    if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) throw fail("not a PSF1 font");
    const std::uint8_t mode = bytes[2];
    Font font;
    font.height = bytes[3];
    if (font.height != expected_height)
        throw fail("glyphs are " + std::to_string(font.height) + " rows high, expected " +
                   std::to_string(expected_height));
    if (!(mode & 0x02)) throw fail("the font has no Unicode table");
    const std::size_t glyph_count = (mode & 0x01) ? 512 : 256;
    const std::size_t bitmap_bytes = glyph_count * static_cast<std::size_t>(font.height);
    if (bytes.size() < 4 + bitmap_bytes) throw fail("the glyphs are cut short");
    font.bitmaps.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(bitmap_bytes));

    // The Unicode table: per glyph its code points, then combining sequences
    // after 0xFFFE (not single characters, so skipped), ended by 0xFFFF.
    std::size_t at = 4 + bitmap_bytes;
    for (std::size_t glyph = 0; glyph < glyph_count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > bytes.size()) throw fail("the Unicode table is cut short");
            const char32_t unit = bytes[at] | (bytes[at + 1] << 8);
            at += 2;
            if (unit == 0xFFFF) break;
            if (unit == 0xFFFE) {
                in_sequence = true;
                continue;
            }
            if (!in_sequence) font.glyph_of_code_point.emplace(unit, static_cast<int>(glyph));
        }
    }
    return font;
}

Font load_font(const std::string& path, int expected_height) {
    return parse_psf1(path, read_gzip(path), expected_height);
}

std::optional<int> glyph_for(const Font& font, char32_t code_point) {
    auto found = font.glyph_of_code_point.find(code_point);
    if (found == font.glyph_of_code_point.end()) return std::nullopt;
    return found->second;
}

std::string hex_byte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::optional<int> glyph_for_byte(const std::string& path, const Font& font, int code) {
    const char32_t code_point = cp437_code_points[static_cast<std::size_t>(code)];
    if (auto glyph = glyph_for(font, code_point)) return glyph;
    if (auto glyph = glyph_for(font, alternate_code_point(code))) return glyph;
    if (may_be_blank(code)) return std::nullopt;
    char which[64];
    std::snprintf(which, sizeof which, "code page 437 byte 0x%02X (U+%04X)", static_cast<unsigned>(code),
                  static_cast<unsigned>(code_point));
    if (may_be_replaced(code)) {
        if (auto glyph = glyph_for(font, replacement_character)) {
            std::fprintf(stderr, "fontgen: %s: no glyph for %s, using the replacement glyph\n", path.c_str(),
                         which);
            return glyph;
        }
    }
    throw std::runtime_error(path + ": no glyph for " + which);
}

std::string glyph_table(const std::string& path, const Font& font, const std::string& name) {
    std::string out = "const std::array<std::array<std::uint8_t, " + std::to_string(font.height) +
                      ">, 256> " + name + " = {{\n";
    for (int code = 0; code < 256; ++code) {
        const std::optional<int> glyph = glyph_for_byte(path, font, code);
        out += "    {{";
        for (int row = 0; row < font.height; ++row) {
            std::uint8_t bits =
                glyph ? font.bitmaps[static_cast<std::size_t>(*glyph * font.height + row)] : 0;
            out += (row ? ", " : "") + hex_byte(bits);
        }
        out += "}},\n";
    }
    return out + "}};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen <8x14 font.psf.gz> <8x8 font.psf.gz> <output.cpp>\n");
        return 2;
    }
    try {
        const Font font14 = load_font(argv[1], 14);
        const Font font8 = load_font(argv[2], 8);
        std::string source =
            "// Generated by tools/fontgen from the console fonts; do not edit.\n"
            "#include \"platform/glyphs.h\"\n\nnamespace vornlisk {\n\n";
        source += glyph_table(argv[1], font14, "glyphs_8x14");
        source += "\n" + glyph_table(argv[2], font8, "glyphs_8x8");
        source += "\n}  // namespace vornlisk\n";
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out << source;
        out.close();
        if (!out) throw std::runtime_error(std::string(argv[3]) + ": cannot write the glyph tables");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fontgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
