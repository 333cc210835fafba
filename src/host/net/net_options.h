#pragma once

#include "host/common/options.h"
#include "host/net/net_messages.h"

namespace vornlisk {

// The game a host offers: this side's identity, and its --speed, --clock
// and --no-mouse, which the joiner's machine takes.
Welcome offered_game(const Options& options, const Identity& identity);

// The machine of a network game: this side's drive A: folder and sound, the
// host's speed, time of day and mouse.
MachineOptions network_machine_options(const Options& options, const Welcome& game);

}  // namespace vornlisk
