#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "room/room_rules.h"

namespace vornlisk::server {

// What the server allows each connection and itself. Each has an option of
// the same name; the defaults are what the manual page states.
struct ServerLimits {
    // Connections held at once from one remote address; beyond it a new one
    // is closed at once.
    int max_per_address = 16;
    // Rooms open at once; the member who would open one more is told the
    // server is full.
    int max_rooms = 10'000;
    // Connections held at once, rooms and file requests alike: two for
    // each room, a new one beyond that closed at once.
    int max_connections = 20'000;
    // A member's largest message; a larger one closes its connection.
    std::size_t max_message_bytes = room::max_message_bytes;
    // Frames a member may send in one second (a game sends about 125).
    int max_messages_per_second = 500;
    // From the connection to a finished upgrade or request.
    std::chrono::milliseconds upgrade_timeout{5'000};
    // A member that sends nothing, pings included, for this long is closed.
    std::chrono::milliseconds idle_limit{room::idle_limit_ms};
    // A host waiting alone in its room for this long is sent away.
    std::chrono::milliseconds alone_limit{10 * 60'000};
};

// The command line of vornlisk-server.
struct ServerOptions {
    bool help = false;
    bool version = false;
    std::string listen_address;  // empty: every address of this machine
    std::uint16_t port = room::default_port;
    std::optional<std::filesystem::path> site;
    // A TLS front on this address: its connections count, and are logged,
    // by the address in their X-Forwarded-For header.
    std::optional<std::string> trusted_proxy;
    ServerLimits limits;
};

// Either the options or what is wrong with them (one line, without the
// "vornlisk-server: " prefix).
struct ParsedServerOptions {
    ServerOptions options;
    std::string error;
    bool ok() const { return error.empty(); }
};

ParsedServerOptions parse_server_options(int argc, const char* const* argv);

// The --help screen: every option, one line each.
std::string server_help_text();
// The --version line: "vornlisk-server VERSION".
std::string server_version_text();

}  // namespace vornlisk::server
