#include "host/net/net_game.h"

#include "host/net/drive_hash.h"
#include "host/net/enet_session.h"
#include "host/net/handshake.h"
#include "host/net/room_session.h"

namespace vornlisk {

NetSession open_net_session(const Options& options, Waiting& waiting) {
    const Identity identity = own_identity(drive_a_hash(options.drive_a));
    if (options.join) return join_session(*options.join, identity, waiting);
    Welcome game;
    game.identity = identity;
    game.speed_percent = options.speed_percent;
    game.start_of_day_seconds = static_cast<std::int32_t>(options.start_of_day_seconds);
    game.mouse_present = !options.no_mouse;
    if (options.room) return room_session(*options.room, game, options.input_delay_ms, waiting);
    return host_session(*options.host, game, options.input_delay_ms, waiting);
}

MachineOptions network_machine_options(const Options& options, const Welcome& game) {
    MachineOptions machine = machine_options(options);
    machine.speed_percent = game.speed_percent;
    machine.start_of_day_seconds = game.start_of_day_seconds;
    machine.mouse_present = game.mouse_present;
    return machine;
}

}  // namespace vornlisk
