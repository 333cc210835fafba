/*
 * Runs one game on a machine installed through a scope, with ProgramEnd carrying the exit status
 * out as an exception.
 */
#include "host/common/game_run.h"

#include "flow/screen_cycle.h"
#include "platform/program_end.h"

namespace vornlisk {

int run_game(Host& host, const MachineOptions& options) {
    Machine machine(host, options);
    MachineScope scope(machine);
    try {
        run_screen_cycle();
    } catch (const ProgramEnd& end) {
        return static_cast<int>(end.status);
    }
}

}  // namespace vornlisk
