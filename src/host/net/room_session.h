#pragma once

#include <optional>

#include "host/common/room_address.h"
#include "host/common/waiting.h"
#include "host/net/net_session.h"
#include "host/net/websocket_channel.h"

namespace vornlisk {

// vornlisk --room: enters the room on its server. The first in the room
// hosts with `game` (saying that it waits, then that the other player
// joined) and fixed_delay_ms (--input-delay; without it the delay follows
// the round trip); the second joins with game's identity and takes the
// host's game. The greeting is the one of direct play, end to end through
// the server. waiting is shown what is waited for and asked every few
// milliseconds whether to go on; once it says no, the session ends at once
// with one line and no game. open makes the connection: the program's
// WebSocket client, or the page's (the browser's).
NetSession room_session(const RoomAddress& where, const Welcome& game, std::optional<int> fixed_delay_ms,
                        Waiting& waiting, WebSocketOpener open);

}  // namespace vornlisk
