/*
 * Looks up the traits and names of levels and the names of seats in tables whose rows follow the
 * order of the enums, because the enum value serves as the index both ways.
 */
#include "computer/computer_level.h"

#include <array>
#include <utility>

namespace vornlisk {

namespace {

// Each reaction must be a multiple of look_interval_ms: with 252, seen_at would find no copy of
// that exact time and the level would press no duel keys.
constexpr std::array<std::pair<std::string_view, LevelTraits>, 3> levels{{
    {"easy", {400, 4, 0.35, 150}},
    {"normal", {250, 8, 0.1, 110}},
    {"hard", {150, 11, 0.0, 80}},
}};

constexpr std::array<std::string_view, 4> seat_names{"none", "kaldren", "bryx", "both"};

}  // namespace

const LevelTraits& traits_of(ComputerLevel level) { return levels[static_cast<std::size_t>(level)].second; }

std::optional<ComputerLevel> level_named(std::string_view name) {
    // Only an exact match counts: "Hard" gives nullopt.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].first == name) return static_cast<ComputerLevel>(i);
    return std::nullopt;
}

std::string_view name_of(ComputerLevel level) { return levels[static_cast<std::size_t>(level)].first; }

std::optional<ComputerSeats> seats_named(std::string_view name) {
    for (std::size_t i = 0; i < seat_names.size(); ++i)
        if (seat_names[i] == name) return static_cast<ComputerSeats>(i);
    return std::nullopt;
}

std::string_view name_of(ComputerSeats seats) { return seat_names[static_cast<std::size_t>(seats)]; }

}  // namespace vornlisk
