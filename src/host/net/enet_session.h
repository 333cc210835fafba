#pragma once

#include <optional>

#include "host/common/net_endpoint.h"
#include "host/common/waiting.h"
#include "host/net/net_session.h"

namespace vornlisk {

// vornlisk --host: waits for one player (saying so in one line with the
// port), checks that both run the same program on the same drive A: and
// starts the game. fixed_delay_ms is --input-delay; without it the delay
// follows the round trip. waiting is shown what is waited for and asked
// every few milliseconds whether to go on; once it says no, the session
// ends at once with one line and no game.
NetSession host_session(const NetEndpoint& where, const Welcome& game, std::optional<int> fixed_delay_ms,
                        Waiting& waiting);
// vornlisk --join: connects, checks the same and takes the host's game.
NetSession join_session(const NetEndpoint& where, const Identity& identity, Waiting& waiting);

}  // namespace vornlisk
