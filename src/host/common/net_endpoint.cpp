/*
 * Splits an endpoint text at its last colon and checks both parts; the host and join forms differ
 * in whether an address is required and port 0 allowed.
 */
#include "host/common/net_endpoint.h"

#include <cctype>

#include "host/common/integer_text.h"

namespace vornlisk {

namespace {

constexpr std::size_t max_host_name = 253;

bool usable_address(std::string_view address) {
    if (address.empty() || address.size() > max_host_name) return false;
    for (const char c : address)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    return true;
}

std::optional<NetEndpoint> parse_endpoint(std::string_view text, bool address_needed,
                                          std::int64_t lowest_port) {
    NetEndpoint endpoint;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        // An address must not be empty once a colon is there: ":7000" fails even for a host, while
        // "7000" passes.
        if (!usable_address(text.substr(0, colon))) return std::nullopt;
        endpoint.address = std::string(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    } else if (address_needed) {
        return std::nullopt;
    }
    const auto port = parse_integer_in_range(text, lowest_port, 65535);
    // "-0" parses as 0, which the host's range accepts, so the sign is refused separately.
    if (!port || text.starts_with('-')) return std::nullopt;
    endpoint.port = static_cast<std::uint16_t>(*port);
    return endpoint;
}

}  // namespace

std::optional<NetEndpoint> parse_host_endpoint(std::string_view text) {
    return parse_endpoint(text, false, 0);
}
std::optional<NetEndpoint> parse_join_endpoint(std::string_view text) {
    return parse_endpoint(text, true, 1);
}

}  // namespace vornlisk
