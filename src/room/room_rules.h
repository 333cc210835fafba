#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornlisk::room {

// What vornlisk-server and the game agree on for rooms. A room holds two
// games that reach the server over WebSocket at /room/NAME; the server
// relays each binary message from one member to the other unchanged and
// reads nothing of it but its size. Everything else of network play (the
// handshake, the lockstep, the state hashes) stays between the two games.

// The server's port when an address names none.
constexpr std::uint16_t default_port = 8027;
// The path a game asks for: path_prefix then the room's name.
constexpr std::string_view path_prefix = "/room/";
// The WebSocket subprotocol both sides name in the upgrade.
constexpr std::string_view subprotocol = "vornlisk-room-1";
// The game's largest message: the server closes a connection that sends a
// larger one, and the game never sends one.
constexpr std::size_t max_message_bytes = 2048;
constexpr std::size_t max_name_length = 32;
// Both sides send a WebSocket ping this often; a connection that sends
// nothing (pings included) for idle_limit_ms is closed.
constexpr int ping_interval_ms = 10'000;
constexpr int idle_limit_ms = 30'000;

// A room's name is 1 to 32 letters, digits and '-', compared without case.
bool valid_room_name(std::string_view name);
// The form rooms are compared by: the name in lower case. Only for valid names.
std::string room_key(std::string_view name);
// The name in a request target "/room/NAME" (a query after '?' ignored), or
// nothing where the target names no valid room.
std::optional<std::string> room_name_from_target(std::string_view target);

// The server's text messages to a member (the game's own are binary):
// the first to arrive is told it hosts and waits; the second that it joins
// a waiting host, and the host that the joiner has come.
constexpr std::string_view you_host = "host";
constexpr std::string_view you_join = "join";
constexpr std::string_view other_joined = "joined";

// Why the server closes a member's connection: the WebSocket close code,
// with a reason text a game shows after "the server closed the game: "
// (or, for the codes that have a line of their own, that line).
enum class CloseCode : std::uint16_t {
    other_left = 4000,       // the room's other member left (reason: how)
    room_full = 4001,        // the room already has two members
    server_full = 4002,      // no room for another room or connection
    shutting_down = 4003,    // the server is stopping
    too_large = 4004,        // a message larger than max_message_bytes
    flooding = 4005,         // too many messages a second
    silent = 4006,           // nothing heard for idle_limit_ms
    waited_too_long = 4007,  // alone in the room for too long
    bad_room = 4008,         // the path names no valid room
};

}  // namespace vornlisk::room
