#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "host/common/script.h"
#include "host/common/shot_folder.h"

namespace vornlisk {

class Machine;
struct DisplayState;

// Takes the picture that a script's `shot` line names: a file of the shots
// folder for the program (shots_into), a download for the page.
using ShotTaker = std::function<void(const DisplayState& display, const std::string& name)>;
ShotTaker shots_into(const ShotFolder& shots);

// Plays a script into a machine: each command at the first pacing point at
// or after its virtual time, its shots into the shots folder. Once every
// command has run and the script's time has passed, or at its `quit`, it
// asks the machine to quit.
class ScriptPlayer {
public:
    // The folder must outlive the player.
    ScriptPlayer(Script script, const ShotFolder& shots)
        : ScriptPlayer(std::move(script), shots_into(shots)) {}
    ScriptPlayer(Script script, ShotTaker take_shot)
        : script_(std::move(script)), take_shot_(std::move(take_shot)) {}

    void run_due_commands(Machine& machine);
    // The commands due by now_ns, for a host that hands them on itself; a
    // `quit` is the last one given, and finished() is true from then on.
    std::span<const ScriptCommand> take_due_commands(std::int64_t now_ns);
    // The script has run out or reached its quit: the run is to end.
    bool finished() const { return done_; }
    // A `shot` of a command that take_due_commands gave.
    void take_shot(const DisplayState& display, const std::string& name) const { take_shot_(display, name); }
    // The earliest virtual time at which run_due_commands has anything to do.
    std::int64_t next_due_ns(std::int64_t now_ns) const;

private:
    Script script_;
    ShotTaker take_shot_;
    std::size_t next_command_ = 0;
    bool done_ = false;
};

}  // namespace vornlisk
