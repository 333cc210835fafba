/*
 * Chains sprite loading, duel and game-over screen; the duel has its own entry for sprites already
 * loaded.
 */
#include "flow/new_game.h"

#include "assets/sprite_set.h"
#include "duel/duel.h"
#include "flow/game_over.h"

namespace vornlisk {

void duel_then_game_over() {
    start_duel();
    show_game_over();
}

void play_new_game() {
    load_sprite_set();
    duel_then_game_over();
}

}  // namespace vornlisk
