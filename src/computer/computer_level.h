#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornlisk {

// How well the computer plays. The levels differ in how late it sees the
// duel, how fast it may press keys and how often it misjudges a dodge.
enum class ComputerLevel : std::uint8_t { Easy, Normal, Hard };

struct LevelTraits {
    // It decides at t from the records as they were at t - reaction_ms.
    std::int64_t reaction_ms;
    // At most this many keys in any virtual second (11 is a held key's rate).
    int keys_per_second;
    // The share of the spells coming at it whose dodge it gets wrong on purpose.
    double misjudged_dodges;
    // It casts from close in: when its spell would take at most this long to
    // reach the other mage's corner.
    std::int64_t close_flight_ms;
};

const LevelTraits& traits_of(ComputerLevel level);

// "easy", "normal", "hard" and back.
std::optional<ComputerLevel> level_named(std::string_view name);
std::string_view name_of(ComputerLevel level);

// Which mages the computer plays.
enum class ComputerSeats : std::uint8_t { None, Kaldren, Bryx, Both };

// "none", "kaldren", "bryx", "both" and back.
std::optional<ComputerSeats> seats_named(std::string_view name);
std::string_view name_of(ComputerSeats seats);

}  // namespace vornlisk
