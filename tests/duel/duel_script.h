#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "data/records.h"
#include "platform/display_state.h"
#include "support/test_machine.h"

namespace vornlisk::testing {

// Fixture pictures of one colour each, so that XOR results can be read back:
// on the arena (8) KALDREN shows 0x18, BRYX 0x28 and a spell of kind k 0x48 + k.
constexpr std::uint8_t kaldren_pixel = 0x10;
constexpr std::uint8_t bryx_pixel = 0x20;
constexpr std::uint8_t spell_pixel(int kind) { return static_cast<std::uint8_t>(0x40 + kind); }

// The state of the duel as one pass found it.
struct DuelSnapshot {
    DisplayState display;
    Mage kaldren;
    Mage bryx;

    int pixel(int x, int y) const;
};

// A whole duel on a machine in memory with fixture sprites and fresh records.
// Pass n of the duel loop runs at n x 250 us of virtual time; everything
// scheduled for pass n happens before that pass takes its key. The duel is
// stopped (ProgramEnd) shortly after the last scheduled event.
class DuelScript {
public:
    DuelScript();

    void key_at_pass(std::int64_t pass, KeyPress key);
    void key_at_pass(std::int64_t pass, char character);
    void at_pass(std::int64_t pass, std::function<void()> action);
    // Filled in when the duel reaches that pass.
    const DuelSnapshot& snapshot_at_pass(std::int64_t pass);
    // Runs the duel and the game-over screen after it; nullopt when that
    // returned (another game was wanted).
    std::optional<ExitStatus> run();

    TestMachine test_machine;

private:
    std::deque<DuelSnapshot> snapshots_;
};

KeyPress right_arrow();
KeyPress left_arrow();
KeyPress up_arrow();
KeyPress down_arrow();
KeyPress enter_key();

}  // namespace vornlisk::testing
