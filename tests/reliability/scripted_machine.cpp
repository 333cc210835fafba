/*
 * Turns script text into a player when the host is built, throwing on a bad script, then at each
 * pacing point lets the base host, the player and the test's callback act in turn.
 */
#include "reliability/scripted_machine.h"

#include <limits>
#include <stdexcept>

namespace vornlisk::testing {

namespace {

Script parsed_or_thrown(std::string_view text) {
    ParsedScript parsed = parse_script(text, "generated");
    if (!parsed.ok()) throw std::invalid_argument(parsed.error);
    return std::move(parsed.script);
}

}  // namespace

ScriptedHost::ScriptedHost(std::string_view script_text) : player_(parsed_or_thrown(script_text), no_shots_) {
    // The script says when the run is over.
    idle_limit_ns = std::numeric_limits<std::int64_t>::max();
}

void ScriptedHost::pace(Machine& machine) {
    TestHost::pace(machine);
    player_.run_due_commands(machine);
    // Last, so the callback finds the machine as the commands left it.
    if (on_pace) on_pace(machine);
}

ScriptedMachine::ScriptedMachine(std::string_view script_text, const MachineOptions& options)
    : host(script_text), machine(host, options), scope(machine) {}

}  // namespace vornlisk::testing
