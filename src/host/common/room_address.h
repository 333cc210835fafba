#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornlisk {

// Where --room plays: a room NAME on a room server reached over WebSocket,
// "SERVER/NAME" with SERVER "ws://HOST[:PORT]", "wss://HOST[:PORT]" (TLS)
// or plain "HOST[:PORT]" (ws).
struct RoomAddress {
    bool secure = false;  // wss: TLS, the server's certificate checked
    std::string host;     // a host name or an IPv4 address, or an IPv6 one without brackets
    std::uint16_t port = 0;
    std::string name;    // as typed; rooms compare without case
    std::string server;  // SERVER as typed, for the lines a player reads
    std::string path() const;
};

// The address in the text, or what is wrong with it (one line, without the
// option's name).
struct ParsedRoomAddress {
    RoomAddress address;
    std::string error;
    bool ok() const { return error.empty(); }
};
ParsedRoomAddress parse_room_address(std::string_view text);

}  // namespace vornlisk
