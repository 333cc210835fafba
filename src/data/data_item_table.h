#pragma once

#include <array>
#include <string_view>

namespace vornlisk {

// One item of the program's data as it is written: a numeric literal or a
// quoted text.
struct DataItem {
    bool is_text;
    std::string_view literal;
};

// The 176 items: the 64 bytes of the mouse block, the tune's row count and
// its 15 rows of seven items, and the six sprite file names.
inline constexpr std::array<DataItem, 176> data_item_table = [] {
    constexpr auto n = [](std::string_view literal) { return DataItem{false, literal}; };
    constexpr auto t = [](std::string_view literal) { return DataItem{true, literal}; };
    // One line per instruction of the block and per tune row.
    // clang-format off
    return std::array<DataItem, 176>{
        // Mouse block: state words, then mouse_install, mouse_reset, the
        // event handler, mouse_show_pointer and mouse_hide_pointer.
        n("0"), n("0"), n("0"), n("0"), n("0"), n("0"),
        n("184"), n("0"), n("0"), n("205"), n("51"), n("61"), n("255"), n("255"), n("117"), n("13"),
        n("14"), n("7"), n("186"), n("36"), n("0"), n("185"), n("255"), n("255"), n("184"), n("12"),
        n("0"), n("205"), n("51"), n("203"),
        n("184"), n("0"), n("0"), n("205"), n("51"), n("203"),
        n("46"), n("137"), n("14"), n("0"), n("0"), n("46"), n("137"), n("22"), n("2"), n("0"),
        n("46"), n("137"), n("30"), n("4"), n("0"), n("203"),
        n("184"), n("1"), n("0"), n("205"), n("51"), n("203"),
        n("184"), n("2"), n("0"), n("205"), n("51"), n("203"),
        // The title tune: octave and note of channels 0, 1 and 2, then seconds.
        n("15"),
        n("4"), t("B"), n("4"), t("G"), n("4"), t("D"), n(".5"),
        n("4"), t("B"), n("4"), t("G"), n("4"), t("D"), n(".5"),
        n("4"), t("B"), n("4"), t("G"), n("4"), t("D"), n(".5"),
        n("4"), t("B"), n("4"), t("G"), n("4"), t("D"), n(".5"),
        n("5"), t("D"), n("4"), t("B"), n("4"), t("F#"), n(".25"),
        n("4"), t("C"), n("4"), t("A"), n("4"), t("E"), n(".25"),
        n("4"), t("C"), n("4"), t("A"), n("4"), t("E"), n(".25"),
        n("4"), t("B"), n("4"), t("G"), n("4"), t("D"), n(".25"),
        n("4"), t("A"), n("4"), t("E"), n("3"), t("C"), n("1"),
        n("4"), t("A"), n("4"), t("F#"), n("4"), t("D"), n(".5"),
        n("4"), t("A"), n("4"), t("F#"), n("4"), t("D"), n(".5"),
        n("4"), t("B"), n("4"), t("G"), n("4"), t("E"), n(".5"),
        n("4"), t("C"), n("4"), t("A"), n("4"), t("F#"), n(".5"),
        n("5"), t("D"), n("4"), t("A"), n("4"), t("F#"), n("1"),
        n("5"), t("G"), n("5"), t("D"), n("4"), t("B"), n(".5"),
        // The sprite files on drive A:.
        t("Spell1"), t("Spell2"), t("Spell3"), t("Spell4"), t("Kaldren2"), t("Bryx2"),
    };
    // clang-format on
}();

}  // namespace vornlisk
