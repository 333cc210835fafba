/*
 * Judges and takes apart shot names as text alone, without looking at the disk. ShotFolder asks
 * shot_name_fault first, then walks the name_parts to look for links, and writes under a
 * partial_shot_name. The check and the walk split a name with the same function, so the parts that
 * were judged are the parts that get opened.
 */
#include "host/common/shot_name.h"

#include <algorithm>
#include <array>
#include <random>

namespace vornlisk {

namespace {

char lower_letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_letters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower_letter(x) == lower_letter(y); });
}

bool ends_in_png(std::string_view name) {
    // ".png" alone is too short: something has to stand before the ending.
    return name.size() >= 5 && same_letters(name.substr(name.size() - 4), ".png");
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Windows opens a device instead of a file for these names, whatever the
// extension (NUL.png, con.txt) and whatever blanks follow the name.
bool is_device_name(std::string_view part) {
    // The stem ends at the first dot, so "nul.tar.png" gives "nul"; a part without a dot is taken
    // whole.
    std::string_view stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 4> plain = {"con", "prn", "aux", "nul"};
    if (std::any_of(plain.begin(), plain.end(),
                    [&](std::string_view device) { return same_letters(stem, device); }))
        return true;
    // A stem shorter than three letters just compares unequal, and the size is tested before
    // stem[3] is read. "com1.png" is a device, "com10.png" is not.
    const bool numbered = same_letters(stem.substr(0, 3), "com") || same_letters(stem.substr(0, 3), "lpt");
    return stem.size() == 4 && numbered && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

// The parts are views into the caller's text, which has to outlive them. "a//./b.png" gives "a"
// and "b.png".
std::vector<std::string_view> name_parts(std::string_view name) {
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const auto separator = std::find_if(name.begin(), name.end(), is_separator);
        const std::size_t length = static_cast<std::size_t>(separator - name.begin());
        const std::string_view part = name.substr(0, length);
        if (!part.empty() && part != ".") parts.push_back(part);
        name.remove_prefix(separator == name.end() ? name.size() : length + 1);
    }
    return parts;
}

// The same names are refused on every system, so that a script that makes
// its pictures on one makes them on the other.
std::string shot_name_fault(std::string_view name) {
    const std::string shot = "shot \"" + std::string(name) + "\" ";
    const std::string stays = ": a shot stays in the shots folder";
    // This comes first because it also turns away the empty name, on which front() below must not
    // be called.
    if (!ends_in_png(name)) return "shot needs a file name ending in .png, not \"" + std::string(name) + "\"";
    if (is_separator(name.front())) return shot + "is an absolute path" + stays;
    if (name.size() >= 2 && name[1] == ':') return shot + "names a drive" + stays;
    if (name.find(':') != name.npos) return shot + "has a \":\" (a file's stream on Windows)";
    const std::vector<std::string_view> parts = name_parts(name);
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) return shot + "has a \"..\" part" + stays;
    for (const std::string_view part : parts) {
        // Folders are checked as well as the file: "aux/a.png" is refused. No part is empty here,
        // since name_parts leaves those out, so back() has a character to read.
        if (is_device_name(part))
            return shot + "has the part \"" + std::string(part) + "\", which is a device on Windows";
        if (part.back() == '.' || part.back() == ' ')
            return shot + "has the part \"" + std::string(part) +
                   "\" ending in a dot or a blank, which Windows drops";
    }
    return {};
}

std::string shot_link_fault(const std::string& name, const std::string& link, bool name_is_link) {
    const std::string shot = "shot \"" + name + "\" ";
    const std::string way =
        name_is_link ? "is a symbolic link" : "leads through the symbolic link \"" + link + "\"";
    return shot + way + ": a shot stays in the shots folder";
}

// Unlikely to be taken; the folder creates it only if it is not.
std::string partial_shot_name() {
    // The ending is not .png, so shot_name_fault refuses a partial name as the name of a shot.
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = "vornlisk-partial-";
    for (int i = 0; i < 8; ++i) name += letters[random() % letters.size()];
    return name + ".tmp";
}

}  // namespace vornlisk
