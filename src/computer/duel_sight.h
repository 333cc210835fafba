#pragma once

#include <cstdint>

#include "data/records.h"

namespace vornlisk {

// What the screen shows, as far as the computer cares.
enum class Screen : std::uint8_t { Other, Menu, Duel, PlayAgain };

// A copy of the duel's records, taken by the host: the computer never sees
// the game's own.
struct DuelRecords {
    Mage kaldren;
    Mage bryx;
    std::int16_t spell_passes = 0;
    std::int16_t regen_passes = 0;

    bool operator==(const DuelRecords&) const = default;
};

// The host's look at the game at one virtual time.
struct Sight {
    Screen screen = Screen::Other;
    DuelRecords records;

    bool operator==(const Sight&) const = default;
};

// Whom a key acts for, and what it does: the computer's own names of the
// mages' six keys (the host turns them into the keys of the game).
enum class Side : std::uint8_t { Kaldren, Bryx };
enum class MageKey : std::uint8_t { Up, Down, Left, Right, NextSpell, Cast };

}  // namespace vornlisk
