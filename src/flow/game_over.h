#pragma once

namespace vornlisk {

// Returns when another game is wanted; otherwise shows the farewell.
void show_game_over();

}  // namespace vornlisk
