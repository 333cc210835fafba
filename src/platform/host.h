#pragma once

namespace vornlisk {

class Machine;

// What the machine needs from the outside world. A host delivers input,
// shows the picture and plays the sound; the machine calls it at every
// pacing point, after the virtual clock has moved on.
class Host {
public:
    virtual ~Host() = default;

    // The virtual clock stands at machine.clock.now_ns(). Deliver the input
    // that is due by then (Machine::key_press, Machine::mouse_event), present
    // and render audio as needed, and call Machine::request_quit when the user
    // closes the program. The window host also throttles here.
    virtual void pace(Machine& machine) = 0;

    // The program has ended (end_program ran): flush what is left, e.g. the
    // last audio samples or a final frame.
    virtual void program_ended(Machine& /*machine*/) {}
};

}  // namespace vornlisk
