#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/net/net_link.h"
#include "host/net/own_mage_keys.h"
#include "host/net/websocket_channel.h"

namespace vornlisk {

// The link to the other player through a room of vornlisk-server: the
// game's messages travel as binary WebSocket messages, which the server
// passes on unchanged; its own word comes as text (which part this side
// plays, that the other player came) and in the code of its close frame.
// The round trip is measured end to end with Ping and Pong.
class RoomLink : public NetLink {
public:
    RoomLink(std::unique_ptr<WebSocketChannel> channel, std::string room_name);

    void send(const Message& message) override;
    Event receive(int wait_ms) override;
    int round_trip_ms() const override { return static_cast<int>(round_trip_ms_ + 0.5); }
    int round_trip_variance_ms() const override { return static_cast<int>(variance_ms_ + 0.5); }
    void close() override;
    void close_now() override;

    // What the server said of this side: host (first in the room) or joiner.
    std::optional<NetSide> side() const { return side_; }
    // The host's other player has come into the room.
    bool other_joined() const { return other_joined_; }
    // The exit status that an ending of the connection calls for: 2 when the
    // server turned this side away (the room or the server is full), else 1.
    int ending_status() const { return ending_status_; }
    // An event to give out again, first, on the next receive.
    void hold(Event event) { held_.push_back(std::move(event)); }
    // From now on the round trip is measured, starting from this one.
    void start_measuring(int round_trip_ms);

    // How often a Ping goes out while measuring.
    static constexpr int ping_interval_ms = 250;

private:
    Event ended(const WebSocketChannel::Incoming& ending);
    void take_pong(std::uint32_t id);
    void ping_when_due();

    std::unique_ptr<WebSocketChannel> channel_;
    std::string room_name_;
    std::deque<Event> held_;
    std::optional<NetSide> side_;
    bool other_joined_ = false;
    int ending_status_ = 1;
    bool measuring_ = false;
    double round_trip_ms_ = 0, variance_ms_ = 0;
    std::uint32_t ping_id_ = 0;
    bool ping_out_ = false;
    std::int64_t ping_sent_ms_ = 0;
};

// The lines for the ways a room connection ends, and their exit status:
// the server's close code and reason, or a connection that broke off.
struct RoomEnding {
    std::string line;
    int exit_status = 1;
};
RoomEnding room_ending(const WebSocketChannel::Incoming& ending, const std::string& room_name);

}  // namespace vornlisk
