/*
 * Joins the PC's devices to a host and a virtual clock, and keeps the pointer to the machine that
 * the platform operations act on.
 */
#include "platform/machine.h"

#include "platform/display.h"
#include "platform/host.h"
#include "platform/program_ending.h"

namespace vornlisk {

namespace {
Machine* installed = nullptr;
}

// The header declares options before drive_a, so options is already filled when drive_a takes its
// folder from it.
Machine::Machine(Host& machine_host, const MachineOptions& machine_options)
    : host(machine_host), options(machine_options), drive_a(options.drive_a) {
    clock.start_of_day_seconds = options.start_of_day_seconds;
    mouse.present = options.mouse_present;
    opl.set_rendering(options.audio);
}

void Machine::pace(std::int64_t cost_ns) {
    clock.advance(cost_ns);
    host.pace(*this);
    // Once ending is set, a pending quit request no longer starts end_program again.
    if (quit_requested_ && !ending) end_program(ending_status);
}

// At speed 200 a pass costs 25,000,000 / 200 = 125,000 ns; speed_percent must not be 0.
std::int64_t Machine::loop_pass_ns() const { return 250'000LL * 100 / options.speed_percent; }
std::int64_t Machine::loop_count_ns() const { return 20'000LL * 100 / options.speed_percent; }

void Machine::key_press(const KeyPress& key) { keyboard.press(key); }
void Machine::mouse_event(int x, int y, int buttons) { mouse.host_event(x, y, buttons); }

Machine& machine() { return *installed; }

DisplayState* display_detail::installed_display = nullptr;

MachineScope::MachineScope(Machine& machine) : previous_(installed) {
    installed = &machine;
    display_detail::installed_display = &machine.display;
}

// Nested scopes must end in reverse order, as each puts back the machine it found.
MachineScope::~MachineScope() {
    installed = previous_;
    display_detail::installed_display = previous_ ? &previous_->display : nullptr;
}

}  // namespace vornlisk
