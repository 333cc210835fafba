#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/script_player.h"
#include "host/net/net_messages.h"

namespace vornlisk {

class Machine;

// A script played as this side's input in network play: its keys and mouse
// events go to the lockstep, its shots are taken on this side once the step
// has handed the game the input of that time, and recorded.
class ScriptInput {
public:
    explicit ScriptInput(ScriptPlayer& script) : script_(script) {}

    // Adds the keys and mouse events due by now_ns to inputs.
    void take_due(std::int64_t now_ns, std::vector<NetInput>& inputs);
    // After the step: the shots that were due, then the script's end, which
    // ends the run as its quit. recorder may be null; quit_recorded says
    // whether the recording ends with this side's quit.
    void after_step(Machine& machine, ScriptRecorder* recorder, bool& quit_recorded);

private:
    ScriptPlayer& script_;
    std::vector<std::string> shots_;
};

}  // namespace vornlisk
