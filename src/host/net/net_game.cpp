/*
 * Picks one of three ways into a network game: a joiner brings only its identity and takes the
 * game from the other side, while a host, through a room or directly, offers one built from its
 * own options.
 */
#include "host/net/net_game.h"

#include "host/net/drive_hash.h"
#include "host/net/enet_session.h"
#include "host/net/handshake.h"
#include "host/net/net_options.h"
#include "host/net/room_session.h"
#include "host/net/websocket_channel.h"

namespace vornlisk {

NetSession open_net_session(const Options& options, Waiting& waiting) {
    const Identity identity = own_identity(drive_a_hash(options.drive_a));
    if (options.join) return join_session(*options.join, identity, waiting);
    const Welcome game = offered_game(options, identity);
    if (options.room)
        return room_session(*options.room, game, options.input_delay_ms, waiting, open_websocket);
    // Reached with neither join nor room set, so host must hold a value here.
    return host_session(*options.host, game, options.input_delay_ms, waiting);
}

}  // namespace vornlisk
