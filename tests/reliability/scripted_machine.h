#pragma once

#include <functional>
#include <string_view>

#include "host/common/script_player.h"
#include "support/test_machine.h"

namespace vornlisk::testing {

// A test host that also plays a script, as the headless host does: the
// script's commands and the test's own timed actions run side by side, and
// on_pace sees the machine at every pacing point.
class ScriptedHost : public TestHost {
public:
    explicit ScriptedHost(std::string_view script_text);
    void pace(Machine& machine) override;

    std::function<void(Machine&)> on_pace;

private:
    ShotFolder no_shots_;  // the generated scripts take none
    ScriptPlayer player_;
};

// A machine in memory driven by a script, installed for its lifetime.
struct ScriptedMachine {
    ScriptedMachine(std::string_view script_text, const MachineOptions& options);
    ScriptedHost host;
    Machine machine;
    MachineScope scope;
};

}  // namespace vornlisk::testing
