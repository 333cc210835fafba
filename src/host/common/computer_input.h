#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "computer/computer.h"
#include "host/common/pending_input.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"

namespace vornlisk {

// The seed of a game in the window or on the page that names none: the
// computer's choices differ from one game to the next.
std::uint64_t seed_from_wall_clock();

// The computer as a player at a host: it looks at the game and gives its
// keys and clicks to the host, which delivers (and records) them as it does
// a person's. It also stands between the person and the mages: in the duel
// the person's keys, of either set, steer the mage the computer does not
// play, and none reaches the computer's.
class ComputerInput {
public:
    // The pace of the duel comes from the machine, at the first look.
    ComputerInput(ComputerSeats seats, ComputerLevel level, std::uint64_t seed);

    // At the first pacing point of every virtual millisecond, after the
    // person's input of that millisecond: the computer's input due now.
    void take_due(const Machine& machine, std::vector<PendingInput>& inputs) {
        if (due(machine)) look(machine, inputs);
    }
    // Between its looks there is nothing to do: a comparison or two, which
    // a host calling every millisecond can make before anything else.
    bool due(const Machine& machine) const { return release_ || machine.clock.now_ns() >= next_look_ns_; }
    // A person's key as it goes to the game, nothing when it is dropped.
    std::optional<KeyPress> person_key(const KeyPress& key, const Machine& machine);

private:
    void look(const Machine& machine, std::vector<PendingInput>& inputs);

    // First, where the host's call every millisecond finds them together.
    std::int64_t next_look_ns_ = 0;
    std::optional<PendingInput> release_;  // a click's button goes up a millisecond later
    ComputerSetup setup_;
    std::optional<Computer> computer_;
    std::vector<ComputerPress> presses_;
};

}  // namespace vornlisk
