#pragma once

#include <memory>
#include <optional>

#include "host/common/net_endpoint.h"
#include "host/common/waiting.h"
#include "host/net/net_link.h"

namespace vornlisk {

// A network game about to start: the connection, the machine both sides
// run (the host's --speed, --clock and --no-mouse) and the input delay.
struct NetSession {
    std::unique_ptr<NetLink> link;
    Welcome game;
    int input_delay_ms = 0;
    bool adapt_delay = false;
    // Set when there is no game: the line is already said; 2 when the two
    // sides differ or an option cannot be used, 1 for a failed network, 0
    // when the player gave up waiting.
    int exit_status = 0;
};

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
