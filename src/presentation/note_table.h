#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vornlisk {

// A note name and the chip's 10-bit frequency number for it.
struct Note {
    std::string_view name;
    std::uint16_t f_number;

    constexpr std::uint8_t low_byte() const { return static_cast<std::uint8_t>(f_number & 0xFF); }
    constexpr std::uint8_t high_bits() const { return static_cast<std::uint8_t>(f_number >> 8); }
};

using NoteTable = std::array<Note, 12>;

// The tune's notes, in the order the names are tried. An octave runs from
// C# up to the C above its B.
inline constexpr NoteTable note_table{{
    {"C#", 363},
    {"D", 385},
    {"D#", 408},
    {"E", 432},
    {"F", 458},
    {"F#", 485},
    {"G", 514},
    {"G#", 544},
    {"A", 577},
    {"A#", 611},
    {"B", 647},
    {"C", 686},
}};

}  // namespace vornlisk
