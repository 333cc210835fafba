#pragma once

namespace vornlisk {

// The duel on the sprites already loaded, then the game-over screen; returns
// when another game is wanted.
void duel_then_game_over();
// New Game: paints and captures the six sprites from drive A:, then the duel
// and the game-over screen.
void play_new_game();

}  // namespace vornlisk
