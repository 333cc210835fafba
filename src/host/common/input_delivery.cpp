/*
 * Hands input to the machine first and then records it, with keys and mouse events taking separate
 * recorder calls.
 */
#include "host/common/input_delivery.h"

#include "host/common/script.h"
#include "platform/machine.h"

namespace vornlisk {

void deliver_key_and_record(Machine& machine, const KeyPress& key, ScriptRecorder* recorder) {
    machine.key_press(key);
    // The clock is read after key_press, so the entry carries the time at which the call ended.
    if (recorder != nullptr) recorder->record_key(machine.clock.now_ns(), key);
}

void deliver_and_record(Machine& machine, const PendingInput& input, ScriptRecorder* recorder) {
    if (input.kind == PendingInput::Kind::Key) return deliver_key_and_record(machine, input.key, recorder);
    machine.mouse_event(input.x, input.y, input.buttons);
    if (recorder != nullptr) recorder->record_mouse(machine.clock.now_ns(), input.x, input.y, input.buttons);
}

}  // namespace vornlisk
