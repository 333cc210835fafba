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

#include "platform/code_page_437.h"

namespace {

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

// The bytes of one font shown as its replacement glyph, said in one line
// once both tables are written: a font's lack of a few symbols is expected.
struct Replaced {
    std::string path;
    std::vector<int> codes;
};

std::optional<int> glyph_for_byte(const std::string& path, const Font& font, int code, Replaced& replaced) {
    const char32_t code_point = vornlisk::cp437_code_points[static_cast<std::size_t>(code)];
    if (auto glyph = glyph_for(font, code_point)) return glyph;
    if (auto glyph = glyph_for(font, alternate_code_point(code))) return glyph;
    if (may_be_blank(code)) return std::nullopt;
    if (may_be_replaced(code)) {
        if (auto glyph = glyph_for(font, replacement_character)) {
            replaced.codes.push_back(code);
            return glyph;
        }
    }
    char which[64];
    std::snprintf(which, sizeof which, "code page 437 byte 0x%02X (U+%04X)", static_cast<unsigned>(code),
                  static_cast<unsigned>(code_point));
    throw std::runtime_error(path + ": no glyph for " + which);
}

std::string glyph_table(const std::string& path, const Font& font, const std::string& name,
                        Replaced& replaced) {
    replaced.path = path;
    std::string out = "const std::array<std::array<std::uint8_t, " + std::to_string(font.height) +
                      ">, 256> " + name + " = {{\n";
    for (int code = 0; code < 256; ++code) {
        const std::optional<int> glyph = glyph_for_byte(path, font, code, replaced);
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

// "fontgen: 3 code page 437 symbols are not in the fonts and show as the
// replacement glyph: a.psf.gz 0x9E 0xA9, b.psf.gz 0x9E"
void say_replaced(const std::vector<Replaced>& fonts) {
    std::size_t count = 0;
    std::string where;
    for (const Replaced& font : fonts) {
        if (font.codes.empty()) continue;
        count += font.codes.size();
        where += (where.empty() ? "" : ", ") + font.path;
        for (const int code : font.codes) where += " " + hex_byte(static_cast<std::uint8_t>(code));
    }
    if (count == 0) return;
    std::fprintf(stderr,
                 "fontgen: %zu code page 437 symbols are not in the fonts and show as the replacement glyph: "
                 "%s\n",
                 count, where.c_str());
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
        std::vector<Replaced> replaced(2);
        source += glyph_table(argv[1], font14, "glyphs_8x14", replaced[0]);
        source += "\n" + glyph_table(argv[2], font8, "glyphs_8x8", replaced[1]);
        source += "\n}  // namespace vornlisk\n";
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out << source;
        out.close();
        if (!out) throw std::runtime_error(std::string(argv[3]) + ": cannot write the glyph tables");
        say_replaced(replaced);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fontgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
