#pragma once

#include "host/common/pending_input.h"
#include "platform/keyboard_buffer.h"

namespace vornlisk {

class Machine;
class ScriptRecorder;

// Gives a key, or a key or mouse event, to the machine now and writes it
// into the recording (when one is made) at the machine's time, so that a
// recording replays what the game was given.
void deliver_key_and_record(Machine& machine, const KeyPress& key, ScriptRecorder* recorder);
void deliver_and_record(Machine& machine, const PendingInput& input, ScriptRecorder* recorder);

}  // namespace vornlisk
