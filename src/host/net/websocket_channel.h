#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vornlisk {

// What a WebSocket client connects to (RFC 6455), over TLS when secure.
struct WebSocketTarget {
    bool secure = false;  // TLS with SNI, the certificate checked against the system's and the host name
    std::string host;
    std::uint16_t port = 0;
    std::string path;
    std::string subprotocol;  // offered in the upgrade; the server must take it
    std::size_t max_message_bytes = 0;
    // A ping goes out this often; nothing heard for two of them ends the
    // connection.
    int ping_interval_ms = 0;
    // When set, asked every few milliseconds while connecting; once it says
    // no, the connection is given up (Failure::GaveUp).
    std::function<bool()> go_on;
};

// One WebSocket connection, moved on only by the calls of its owner (it has
// no thread of its own): sending, and waiting for what comes next.
class WebSocketChannel {
public:
    virtual ~WebSocketChannel() = default;

    struct Incoming {
        enum class Kind { Nothing, Binary, Text, Closed };
        Kind kind = Kind::Nothing;
        std::vector<std::uint8_t> bytes;  // Binary
        std::string text;                 // Text; Closed: the reason the other end gave, or what broke
        // Closed: the close frame's code, 0 when the connection broke off
        // without one.
        std::uint16_t close_code = 0;
        bool timed_out = false;  // Closed: nothing heard for two ping intervals
        bool too_large = false;  // Closed: a message over max_message_bytes came
    };

    // Queues one binary message and sends what it can at once.
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
    // What came next, waiting up to wait_ms for it; after Closed only Closed.
    virtual Incoming receive(int wait_ms) = 0;
    // Sends what is queued, then a close frame, waiting up to wait_ms for
    // the other end's answer.
    virtual void close(int wait_ms) = 0;
};

struct OpenedChannel {
    enum class Failure { None, Unreachable, Untrusted, Declined, GaveUp };
    std::unique_ptr<WebSocketChannel> channel;  // None
    Failure failure = Failure::None;
    std::string reason;   // Unreachable, Untrusted: why, in a few words
    int http_status = 0;  // Declined: the server's answer to the upgrade
};

// Connects, shakes hands (TLS, then the upgrade) within timeout_ms.
OpenedChannel open_websocket(const WebSocketTarget& target, int timeout_ms);
using WebSocketOpener = OpenedChannel (*)(const WebSocketTarget& target, int timeout_ms);

}  // namespace vornlisk
