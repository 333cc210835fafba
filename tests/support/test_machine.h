#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace vornlisk::testing {

// A host for tests: runs actions at given virtual times and, once they are all
// done and the game has run on idle for idle_limit_ns, closes the program, so
// that a test never hangs on a wait.
class TestHost : public Host {
public:
    void at_ms(std::int64_t ms, std::function<void(Machine&)> action);
    void at_ns(std::int64_t ns, std::function<void(Machine&)> action);
    void key_at_ms(std::int64_t ms, KeyPress key);
    void pace(Machine& machine) override;

    std::int64_t idle_limit_ns = 600'000'000'000;  // 10 virtual minutes
    std::uint64_t pacing_points = 0;

private:
    std::multimap<std::int64_t, std::function<void(Machine&)>> actions_;
    std::int64_t last_action_ns_ = 0;
};

// A machine in memory with a test host, installed for the test's lifetime.
struct TestMachine {
    explicit TestMachine(MachineOptions options = {});
    TestHost host;
    Machine machine;
    MachineScope scope;
};

// Runs body and returns the exit status it ended with, or nullopt when it
// returned without ending the program.
std::optional<ExitStatus> run_until_end(const std::function<void()>& body);

KeyPress char_key(char c);
KeyPress extended_key(std::uint8_t scan_code);

}  // namespace vornlisk::testing
