#pragma once

#include <cstdint>

namespace vornlisk {

// Where the screen cycle goes on after the menu has been left: from its first
// step after a game, from its second step after the information pages.
enum class CycleRestart { FromStart, FromIntro };

// Program-wide values that the cycle sets at every start are owned by their
// subsystems; the cycle itself runs until the program ends (ProgramEnd).
[[noreturn]] void run_screen_cycle();

}  // namespace vornlisk
