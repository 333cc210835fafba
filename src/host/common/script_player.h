#pragma once

#include <cstddef>
#include <cstdint>

#include "host/common/script.h"
#include "host/common/shot_folder.h"

namespace vornlisk {

class Machine;

// Plays a script into a machine: each command at the first pacing point at
// or after its virtual time, its shots into the shots folder. Once every
// command has run and the script's time has passed, or at its `quit`, it
// asks the machine to quit.
class ScriptPlayer {
public:
    // The folder must outlive the player.
    ScriptPlayer(Script script, const ShotFolder& shots) : script_(std::move(script)), shots_(shots) {}

    void run_due_commands(Machine& machine);
    // The earliest virtual time at which run_due_commands has anything to do.
    std::int64_t next_due_ns(std::int64_t now_ns) const;

private:
    Script script_;
    const ShotFolder& shots_;
    std::size_t next_command_ = 0;
    bool done_ = false;
};

}  // namespace vornlisk
