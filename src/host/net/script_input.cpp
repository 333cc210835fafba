/*
 * Plays a script as this side's input, in two halves around each step. take_due passes on keys and
 * mouse events and keeps the names of due shots in shots_; after_step then takes those shots and,
 * once the script is finished, ends the run.
 */
#include "host/net/script_input.h"

#include "platform/machine.h"

namespace vornlisk {

void ScriptInput::take_due(std::int64_t now_ns, std::vector<NetInput>& inputs) {
    for (const ScriptCommand& command : script_.take_due_commands(now_ns)) {
        switch (command.kind) {
            case ScriptCommand::Kind::Key:
                inputs.push_back(net_key(command.key));
                break;
            case ScriptCommand::Kind::Mouse:
                inputs.push_back(net_mouse(command.x, command.y, command.buttons));
                break;
            case ScriptCommand::Kind::Shot:
                shots_.push_back(command.shot_name);
                break;
            // Nothing to pass on: after_step ends the run when script_ reports that it is
            // finished.
            case ScriptCommand::Kind::Quit:
                break;
        }
    }
}

void ScriptInput::after_step(Machine& machine, ScriptRecorder* recorder, bool& quit_recorded) {
    const std::int64_t now = machine.clock.now_ns();
    for (const std::string& name : shots_) {
        script_.take_shot(machine.display, name);
        if (recorder != nullptr) recorder->record_shot(now, name);
    }
    shots_.clear();
    if (!script_.finished() || machine.quit_requested()) return;
    // The caller keeps quit_recorded between steps, so the quit is recorded once.
    if (recorder != nullptr && !quit_recorded) recorder->record_quit(now);
    quit_recorded = true;
    machine.request_quit();
}

}  // namespace vornlisk
