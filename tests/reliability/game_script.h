#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornlisk::testing {

// A generated script and the virtual times at which each round of it starts
// (a round: from the start of the screen cycle back to its next start). The
// last round chooses Exit and ends the program through the farewell.
struct RoundScript {
    std::string text;
    std::vector<std::int64_t> round_start_ms;
};

// The menu has appeared by this time after a start of the screen cycle.
constexpr std::int64_t menu_after_ms = 14'000;
// Both duellists cast every cast_every_ms; a duel is over well within
// duel_ms whatever the random amounts.
constexpr std::int64_t cast_every_ms = 100;
constexpr std::int64_t duel_ms = 40'000;

// Menu coordinates of the items' boxes, in the mouse driver's 640x350.
struct MenuPoint {
    int x, y;
};
constexpr MenuPoint new_game_point{300, 90};
constexpr MenuPoint instructions_point{300, 120};
constexpr MenuPoint exit_point{300, 150};

// A left click: down, 20 ms, up, 20 ms.
std::string click_lines(MenuPoint at);

// Whole games: wait for the menu, New Game, KALDREN and BRYX cast at each
// other from where they start until one of them is dead, then a pause, and
// Escape and Enter at the replay question (Escape clears what the casts
// typed there).
RoundScript whole_games_script(int games);
// Visits to the information pages: wait for the menu, Instructions, a key
// for each of the two pages.
RoundScript information_visits_script(int visits);

}  // namespace vornlisk::testing
