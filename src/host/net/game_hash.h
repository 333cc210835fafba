#pragma once

#include <cstdint>

namespace vornlisk {

class Machine;

// A hash of what two machines in step must agree on: the picture, the
// palette, the text screen, the random state, the keyboard buffer, the mouse
// pointer and both duellists' records.
std::uint64_t game_state_hash(const Machine& machine);

}  // namespace vornlisk
