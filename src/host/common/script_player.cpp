/*
 * Moves one index through the script's commands as virtual time passes and acts on those that have
 * come due. take_due_commands alone moves the index and sets done_, for run_due_commands and for
 * hosts that call it themselves. Commands after a quit are never given out.
 */
#include "host/common/script_player.h"

#include "platform/machine.h"

namespace vornlisk {

std::span<const ScriptCommand> ScriptPlayer::take_due_commands(std::int64_t now_ns) {
    const std::size_t first = next_command_;
    while (!done_ && next_command_ < script_.commands.size() &&
           script_.commands[next_command_].at_ns <= now_ns)
        if (script_.commands[next_command_++].kind == ScriptCommand::Kind::Quit) done_ = true;
    // A script that has run out ends the run as its quit would.
    if (next_command_ == script_.commands.size() && now_ns >= script_.end_ns) done_ = true;
    // A view into the player's own script, so it must not outlast the player.
    return {script_.commands.data() + first, next_command_ - first};
}

void ScriptPlayer::run_due_commands(Machine& machine) {
    for (const ScriptCommand& command : take_due_commands(machine.clock.now_ns())) {
        switch (command.kind) {
            case ScriptCommand::Kind::Key:
                machine.key_press(command.key);
                break;
            case ScriptCommand::Kind::Mouse:
                machine.mouse_event(command.x, command.y, command.buttons);
                break;
            case ScriptCommand::Kind::Shot:
                take_shot_(machine.display, command.shot_name);
                break;
            case ScriptCommand::Kind::Quit:
                break;
        }
    }
    // Asked after the loop, so shots due together with the quit are taken first, and asked again
    // at every later call.
    if (done_) machine.request_quit();
}

std::int64_t ScriptPlayer::next_due_ns(std::int64_t now_ns) const {
    if (done_) return now_ns;  // keep asking to quit until the ending has begun
    if (next_command_ < script_.commands.size()) return script_.commands[next_command_].at_ns;
    return script_.end_ns;
}

}  // namespace vornlisk
