#pragma once

#include "platform/host.h"
#include "platform/machine.h"

namespace vornlisk {

// Builds the machine for the host, installs it and runs the screen cycle
// until the program ends; returns the exit status the ending chose.
int run_game(Host& host, const MachineOptions& options);

}  // namespace vornlisk
