#include "host/common/duel_controls.h"

namespace vornlisk {

const DuelControl* duel_control_of(Duellist duellist, DuelAction action) {
    for (const DuelControl& control : duel_controls)
        if (control.duellist == duellist && control.action == action) return &control;
    return nullptr;
}

}  // namespace vornlisk
