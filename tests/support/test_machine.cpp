/*
 * Drives a machine from a table of actions ordered by virtual time. The scheduling calls fill the
 * table, and pace runs what has fallen due by the machine's clock, then requests a quit after a
 * long idle stretch.
 */
#include "support/test_machine.h"

#include <utility>

namespace vornlisk::testing {

void TestHost::at_ms(std::int64_t ms, std::function<void(Machine&)> action) {
    at_ns(ms * 1'000'000, std::move(action));
}

void TestHost::at_ns(std::int64_t ns, std::function<void(Machine&)> action) {
    actions_.emplace(ns, std::move(action));
    if (ns > last_action_ns_) last_action_ns_ = ns;
}

void TestHost::key_at_ms(std::int64_t ms, KeyPress key) {
    at_ms(ms, [key](Machine& m) { m.key_press(key); });
}

void TestHost::pace(Machine& machine) {
    ++pacing_points;
    const std::int64_t now = machine.clock.now_ns();
    // Each action leaves the table before it runs, so it may schedule others; one due by now runs
    // in this same loop.
    while (!actions_.empty() && actions_.begin()->first <= now) {
        auto action = std::move(actions_.begin()->second);
        actions_.erase(actions_.begin());
        action(machine);
    }
    // Idle time counts from the latest scheduled time: with a last action at 5 s and the default
    // limit, the quit comes after 605 s.
    if (actions_.empty() && now - last_action_ns_ > idle_limit_ns) machine.request_quit();
}

TestMachine::TestMachine(MachineOptions options) : machine(host, options), scope(machine) {}

std::optional<ExitStatus> run_until_end(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return std::nullopt;
}

KeyPress char_key(char c) { return KeyPress{static_cast<std::uint8_t>(c), 0, false}; }
KeyPress extended_key(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }

}  // namespace vornlisk::testing
