#pragma once

#include <string>

#include "host/net/net_messages.h"

namespace vornlisk {

// The connection to the other machine as the lockstep sees it: messages
// delivered reliably and in order, both ways.
class NetLink {
public:
    virtual ~NetLink() = default;

    struct Event {
        enum class Kind { Nothing, Received, Closed, Fault };
        Kind kind = Kind::Nothing;
        Message message;  // Received
        // Fault: what was wrong with what arrived; Closed: the line that
        // says why, where the link knows better than "the other player left".
        std::string text;
    };

    virtual void send(const Message& message) = 0;
    // What the other side sent next, waiting up to wait_ms for it.
    virtual Event receive(int wait_ms) = 0;
    // The round trip as measured now, and how much it varies, in ms.
    virtual int round_trip_ms() const = 0;
    virtual int round_trip_variance_ms() const = 0;
    // Sends what is queued and ends the connection, waiting a moment for
    // the other side to have it all.
    virtual void close() = 0;
    // Ends the connection without waiting: the other side is gone, or the
    // session failed and what is queued no longer matters.
    virtual void close_now() = 0;
};

}  // namespace vornlisk
