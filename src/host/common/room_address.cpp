/*
 * Splits the text of a room address into scheme, server and name, and puts the first thing wrong
 * into a one-line error. parse_room_address takes the scheme off the front and the name off the
 * back, and hands what lies between to parse_server, which fills in host and port. Fields are
 * filled in as the parts pass, so after an error the address can be half filled: ask ok() first.
 */
#include "host/common/room_address.h"

#include <cctype>

#include "host/common/integer_text.h"
#include "room/room_rules.h"

namespace vornlisk {

namespace {

constexpr std::size_t max_host_name = 253;

bool host_name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// The dot lets in an address whose tail is written as IPv4.
bool ipv6_character(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }

// "HOST[:PORT]" or "[IPV6][:PORT]" into the address; what is wrong, if anything.
std::string parse_server(std::string_view text, RoomAddress& address) {
    std::string_view host = text, port;
    bool has_port = false;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return "an IPv6 address needs its closing ]";
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return "expected :PORT after the IPv6 address";
        has_port = !rest.empty();
        if (has_port) port = rest.substr(1);
        // Hex digits alone would pass the loop below, so "[abc]" has to fail here for want of a
        // colon, and "[]" with it.
        if (host.find(':') == std::string_view::npos)
            return "\"" + std::string(host) + "\" is no IPv6 address";
        for (const char c : host)
            if (!ipv6_character(c)) return "\"" + std::string(host) + "\" is no IPv6 address";
    } else {
        // The first colon splits, so an IPv6 address without brackets falls apart: "ab::1" gives
        // the host "ab" and the port ":1".
        if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            has_port = true;
        }
        if (host.empty()) return "needs a server before the room's name";
        if (host.size() > max_host_name) return "the server's name is longer than 253 characters";
        for (const char c : host)
            if (!host_name_character(c)) return "\"" + std::string(host) + "\" is no host name or address";
    }
    address.host = std::string(host);
    // The same default serves ws and wss.
    address.port = room::default_port;
    // A colon with nothing after it counts as a port given: the empty text goes to the number
    // check and does not fall back to the default.
    if (has_port) {
        const auto number = parse_integer_in_range(port, 1, 65535);
        if (!number || port.starts_with('-') || port.starts_with('+'))
            return "the port must be a whole number from 1 to 65535, not \"" + std::string(port) + "\"";
        address.port = static_cast<std::uint16_t>(*number);
    }
    return {};
}

}  // namespace

std::string RoomAddress::path() const { return std::string(room::path_prefix) + name; }

ParsedRoomAddress parse_room_address(std::string_view text) {
    ParsedRoomAddress parsed;
    RoomAddress& address = parsed.address;
    std::string_view rest = text;
    if (rest.starts_with("wss://")) {
        address.secure = true;
        rest.remove_prefix(6);
    } else if (rest.starts_with("ws://")) {
        rest.remove_prefix(5);
    } else if (rest.find("://") != std::string_view::npos) {
        parsed.error =
            "takes ws:// or wss:// servers, not \"" + std::string(text.substr(0, text.find("://"))) + "://\"";
        return parsed;
    }
    // The last slash counts: "a/b/den" leaves the server "a/b", which fails because a slash is no
    // host character.
    const std::size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos) {
        parsed.error = "needs SERVER/NAME, not \"" + std::string(text) + "\"";
        return parsed;
    }
    address.name = std::string(rest.substr(slash + 1));
    if (!room::valid_room_name(address.name)) {
        parsed.error = "needs a room name of 1 to 32 letters, digits and '-', not \"" + address.name + "\"";
        return parsed;
    }
    const std::string_view server = rest.substr(0, slash);
    if (std::string fault = parse_server(server, address); !fault.empty()) {
        parsed.error = fault;
        return parsed;
    }
    // Cut from text, not rest, so that a scheme stays in. For "h:80/den" that is 8 - 3 - 1 = 4
    // characters, "h:80".
    address.server = std::string(text.substr(0, text.size() - address.name.size() - 1));
    return parsed;
}

}  // namespace vornlisk
