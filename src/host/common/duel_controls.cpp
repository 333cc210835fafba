#include "host/common/duel_controls.h"

namespace vornlisk {

const DuelControl* duel_control_of(Duellist duellist, DuelAction action) {
    for (const DuelControl& control : duel_controls)
        if (control.duellist == duellist && control.action == action) return &control;
    return nullptr;
}

bool is_duel_game_key(const KeyPress& key) {
    if (key.modifier_only) return false;
    const auto upper = [](std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : int{c}; };
    for (const DuelControl& control : duel_controls) {
        const KeyPress& game = control.game_key;
        if (key.character == 0 ? game.character == 0 && game.scan_code == key.scan_code
                               : upper(game.character) == upper(key.character))
            return true;
    }
    return false;
}

}  // namespace vornlisk
