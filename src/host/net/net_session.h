#pragma once

#include <memory>

#include "host/net/net_link.h"
#include "host/net/own_mage_keys.h"

namespace vornlisk {

// A network game about to start: the connection, this side's part, the
// machine both sides run (the host's --speed, --clock and --no-mouse) and
// the input delay.
struct NetSession {
    std::unique_ptr<NetLink> link;
    NetSide side = NetSide::Host;
    Welcome game;
    int input_delay_ms = 0;
    bool adapt_delay = false;
    // Set when there is no game: the line is already said; 2 when the two
    // sides differ or an option cannot be used, 1 for a failed network, 0
    // when the player gave up waiting.
    int exit_status = 0;
};

}  // namespace vornlisk
