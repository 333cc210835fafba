#include "host/common/script_player.h"

#include <cstdio>

#include "host/common/png_writer.h"
#include "platform/machine.h"

namespace vornlisk {

void ScriptPlayer::run_due_commands(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    while (!done_ && next_command_ < script_.commands.size() &&
           script_.commands[next_command_].at_ns <= now) {
        const ScriptCommand& command = script_.commands[next_command_++];
        switch (command.kind) {
            case ScriptCommand::Kind::Key:
                machine.key_press(command.key);
                break;
            case ScriptCommand::Kind::Mouse:
                machine.mouse_event(command.x, command.y, command.buttons);
                break;
            case ScriptCommand::Kind::Shot:
                if (const auto written = write_screenshot(machine.display, shots_, command.shot_name,
                                                          ShotFolder::Existing::replace);
                    !written.fault.empty())
                    std::fprintf(stderr, "vornlisk: cannot write screenshot %s: %s\n",
                                 command.shot_name.c_str(), written.fault.c_str());
                break;
            case ScriptCommand::Kind::Quit:
                done_ = true;
                break;
        }
    }
    // A script that has run out ends the run as its quit would.
    if (next_command_ == script_.commands.size() && now >= script_.end_ns) done_ = true;
    if (done_) machine.request_quit();
}

std::int64_t ScriptPlayer::next_due_ns(std::int64_t now_ns) const {
    if (done_) return now_ns;  // keep asking to quit until the ending has begun
    if (next_command_ < script_.commands.size()) return script_.commands[next_command_].at_ns;
    return script_.end_ns;
}

}  // namespace vornlisk
