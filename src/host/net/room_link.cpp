/*
 * Carries game messages over a WebSocket channel through a room server and measures the round trip
 * on the side. receive sorts what comes in: the server's words set side_ and other_joined_, Pings
 * are answered, Pongs feed the measurement, and the other messages go to the caller. Pings leave
 * from within send and receive, so measuring advances only while these are called, and only after
 * start_measuring.
 */
#include "host/net/room_link.h"

#include <algorithm>
#include <cmath>

#include "host/common/wall_pacer.h"
#include "room/room_rules.h"

namespace vornlisk {

namespace {

constexpr int close_wait_ms = 1000;

std::int64_t wall_ms() { return wall_clock_ns() / 1'000'000; }

}  // namespace

RoomEnding room_ending(const WebSocketChannel::Incoming& ending, const std::string& room_name) {
    using room::CloseCode;
    const std::string closed = "the server closed the game: ";
    // Tested before the close code, so it wins over any code that came with it.
    if (ending.too_large) return {"the server sent " + ending.text, 1};
    // Code 0 stands for an ending without a close code, a timeout or a lost connection.
    if (ending.close_code == 0)
        return {closed + (ending.timed_out ? ending.text : "the connection was lost (" + ending.text + ")"),
                1};
    switch (static_cast<CloseCode>(ending.close_code)) {
        case CloseCode::other_left:
            return {"the other player left", 1};
        case CloseCode::room_full:
            return {"the room " + room_name + " is full", 2};
        case CloseCode::server_full:
            return {"the server is full", 2};
        default:
            return {
                closed + (ending.text.empty() ? "code " + std::to_string(ending.close_code) : ending.text),
                1};
    }
}

RoomLink::RoomLink(std::unique_ptr<WebSocketChannel> channel, std::string room_name)
    : channel_(std::move(channel)), room_name_(std::move(room_name)) {}

void RoomLink::send(const Message& message) {
    channel_->send(encode_message(message));
    ping_when_due();
}

NetLink::Event RoomLink::receive(int wait_ms) {
    // Held events go out first, oldest first, without reading the channel or waiting.
    if (!held_.empty()) {
        Event event = std::move(held_.front());
        held_.pop_front();
        return event;
    }
    // Fixed once, so Pings and Pongs handled in the loop do not lengthen the wait: with wait_ms 50
    // and a Ping after 20, the next read waits at most 30.
    const std::int64_t deadline = wall_ms() + wait_ms;
    for (;;) {
        ping_when_due();
        const WebSocketChannel::Incoming incoming =
            channel_->receive(static_cast<int>(std::max<std::int64_t>(deadline - wall_ms(), 0)));
        using Kind = WebSocketChannel::Incoming::Kind;
        switch (incoming.kind) {
            case Kind::Nothing:
                return {};
            case Kind::Closed:
                return ended(incoming);
            case Kind::Text:
                // The server's word; what it may say beyond these is left alone.
                if (incoming.text == room::you_host) side_ = NetSide::Host;
                if (incoming.text == room::you_join) side_ = NetSide::Joiner;
                if (incoming.text == room::other_joined) other_joined_ = true;
                // A text ends the wait early with Nothing, so the caller can look at what it
                // changed.
                return {};
            case Kind::Binary:
                break;
        }
        DecodedMessage decoded = decode_message(incoming.bytes);
        if (!decoded.ok()) {
            Event fault;
            fault.kind = Event::Kind::Fault;
            fault.text = decoded.error;
            return fault;
        }
        if (const Ping* ping = std::get_if<Ping>(&decoded.message)) {
            channel_->send(encode_message(Pong{ping->id}));
            continue;
        }
        if (const Pong* pong = std::get_if<Pong>(&decoded.message)) {
            take_pong(pong->id);
            continue;
        }
        Event received;
        received.kind = Event::Kind::Received;
        received.message = std::move(decoded.message);
        return received;
    }
}

NetLink::Event RoomLink::ended(const WebSocketChannel::Incoming& ending) {
    const RoomEnding said = room_ending(ending, room_name_);
    // Kept beside the event, which has room for the line but not for the status.
    ending_status_ = said.exit_status;
    Event closed;
    closed.kind = Event::Kind::Closed;
    closed.text = said.line;
    return closed;
}

// The given round trip is the starting value that later samples are smoothed into.
void RoomLink::start_measuring(int round_trip_ms) {
    measuring_ = true;
    round_trip_ms_ = round_trip_ms;
    variance_ms_ = 0;
}

void RoomLink::ping_when_due() {
    // One Ping out at a time: a side that answers late is measured late.
    if (!measuring_ || ping_out_ || wall_ms() - ping_sent_ms_ < ping_interval_ms) return;
    ping_out_ = true;
    ping_sent_ms_ = wall_ms();
    channel_->send(encode_message(Ping{++ping_id_}));
}

void RoomLink::take_pong(std::uint32_t id) {
    // A Pong that answers no open Ping is dropped, as ping_sent_ms_ belongs only to the latest
    // one.
    if (!ping_out_ || id != ping_id_) return;
    ping_out_ = false;
    // Smoothed as ENet does its own: an eighth of each change to the round
    // trip, a quarter to its spread.
    const double sample = static_cast<double>(wall_ms() - ping_sent_ms_);
    // Taken against the old average, before it moves. With an average of 80, a spread of 0 and a
    // sample of 120 the change is 40, giving an average of 85 and a spread of 10.
    const double change = sample - round_trip_ms_;
    round_trip_ms_ += change / 8;
    variance_ms_ += (std::abs(change) - variance_ms_) / 4;
}

void RoomLink::close() { channel_->close(close_wait_ms); }

void RoomLink::close_now() { channel_->close(0); }

}  // namespace vornlisk
