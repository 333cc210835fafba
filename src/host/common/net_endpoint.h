#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornlisk {

// Where network play listens or connects: an IPv4 address or host name
// (empty: every address of this machine) and a UDP port.
struct NetEndpoint {
    std::string address;
    std::uint16_t port = 0;
};

// "[ADDRESS:]PORT" for --host (port 0: any free port), "ADDRESS:PORT" for
// --join; nullopt when the text is neither.
std::optional<NetEndpoint> parse_host_endpoint(std::string_view text);
std::optional<NetEndpoint> parse_join_endpoint(std::string_view text);

}  // namespace vornlisk
