/*
 * Takes a player from a room's address to a session ready for play. Control runs straight down
 * room_session: open the channel, wrap it in a RoomLink, wait until the server has named this
 * side's part, greet the other player as host or as joiner, then start measuring and hand the link
 * to the session. A step that fails returns the session early, before its link is set. Both waits
 * go through wait_for, which puts a game message it meets back into the link, so that the greeting
 * reads it first.
 */
#include "host/net/room_session.h"

#include <cstdio>

#include "host/common/wall_pacer.h"
#include "host/net/handshake.h"
#include "host/net/room_link.h"
#include "room/room_rules.h"

namespace vornlisk {

namespace {

// The one limit for the whole opening, handed to open.
constexpr int connect_wait_ms = 10'000;
// The server says which part this side plays as soon as it is in.
constexpr int word_wait_ms = 5000;
// How long one receive may block, and so about how often the player is asked whether to go on.
constexpr int look_ms = 20;
// The same split as RoomLink::ending_status: 2 when the server turned this side away, 1 for other
// failures.
constexpr int usage = 2;
constexpr int failure = 1;

// Whole milliseconds, the rest cut off: 1'999'999 ns gives 1.
std::int64_t wall_ms() { return wall_clock_ns() / 1'000'000; }

// Says why the connection could not be opened and gives the exit status.
int opening_failed(const OpenedChannel& opened, const RoomAddress& where) {
    switch (opened.failure) {
        case OpenedChannel::Failure::Untrusted:
            tell_player("the certificate of " + where.server + " is not trusted: " + opened.reason);
            return failure;
        case OpenedChannel::Failure::Declined:
            // A server turns new connections away with 503 when it has no
            // room for them.
            if (opened.http_status == 503) {
                tell_player("the server is full");
                return usage;
            }
            tell_player("cannot reach " + where.server + ": it answered HTTP " +
                        std::to_string(opened.http_status) + " " + opened.reason + ", not a room");
            return failure;
        // Unreachable lands here. GaveUp does not, because room_session deals with it before
        // calling.
        default:
            tell_player("cannot reach " + where.server + ": " + opened.reason);
            return failure;
    }
}

// Waits until done() says so, or the connection ends (said, the status
// set), or the player gives up, or limit_ms (when not 0) have passed. A game
// message that comes first is held for the greeting.
template <typename Done>
bool wait_for(RoomLink& link, NetSession& session, Done done, int limit_ms, Waiting& waiting,
              const RoomAddress& where) {
    // 0 stands for no deadline, and the check at the end of the loop tests for it.
    const std::int64_t deadline = limit_ms > 0 ? wall_ms() + limit_ms : 0;
    while (!done()) {
        NetLink::Event event = link.receive(look_ms);
        if (event.kind == NetLink::Event::Kind::Closed) {
            tell_player(event.text);
            session.exit_status = link.ending_status();
            return false;
        }
        if (event.kind != NetLink::Event::Kind::Nothing) {
            // The wait ends well even though done() may still be false. The event must go back,
            // since receive has already taken it off the link.
            link.hold(std::move(event));
            return true;
        }
        if (!waiting.go_on()) {
            link.close_now();
            gave_up_waiting(session);
            return false;
        }
        if (deadline != 0 && wall_ms() >= deadline) {
            tell_player("cannot reach " + where.server + ": it did not say who hosts the room");
            session.exit_status = failure;
            return false;
        }
    }
    return true;
}

}  // namespace

NetSession room_session(const RoomAddress& where, const Welcome& game, std::optional<int> fixed_delay_ms,
                        Waiting& waiting, WebSocketOpener open) {
    NetSession session;
    WebSocketTarget target;
    target.secure = where.secure;
    target.host = where.host;
    target.port = where.port;
    target.path = where.path();
    target.subprotocol = std::string(room::subprotocol);
    target.max_message_bytes = room::max_message_bytes;
    target.ping_interval_ms = room::ping_interval_ms;
    waiting.show("going into the room " + where.name + " on " + where.server);
    target.go_on = [&waiting] { return waiting.go_on(); };
    OpenedChannel opened = open(target, connect_wait_ms);
    // This has to come before the test for a missing channel: opening_failed has no case for
    // giving up and would say that the server cannot be reached.
    if (opened.failure == OpenedChannel::Failure::GaveUp) {
        gave_up_waiting(session);
        return session;
    }
    if (!opened.channel) {
        session.exit_status = opening_failed(opened, where);
        return session;
    }
    auto link = std::make_unique<RoomLink>(std::move(opened.channel), where.name);
    if (!wait_for(
            *link, session, [&] { return link->side().has_value(); }, word_wait_ms, waiting, where))
        return session;
    std::optional<int> round_trip_ms;
    if (link->side() == NetSide::Host) {
        const std::string waiting_line =
            "waiting in the room " + where.name + " on " + where.server + " for the other player";
        std::printf("vornlisk: %s\n", waiting_line.c_str());
        std::fflush(stdout);
        waiting.show(waiting_line);
        // No time limit here: the host waits until the other player comes, the connection ends or
        // the player gives up.
        if (!wait_for(
                *link, session, [&] { return link->other_joined(); }, 0, waiting, where))
            return session;
        round_trip_ms = greet_joiner(*link, game, fixed_delay_ms, waiting, session);
        if (!round_trip_ms) return session;
        std::printf("vornlisk: the other player joined the room (round trip %d ms, input delay %d ms%s)\n",
                    *round_trip_ms, session.input_delay_ms, session.adapt_delay ? "" : ", fixed");
    } else {
        round_trip_ms = greet_host(*link, game.identity, waiting, session);
        if (!round_trip_ms) return session;
        std::printf("vornlisk: joined the room %s on %s (round trip %d ms, input delay %d ms)\n",
                    where.name.c_str(), where.server.c_str(), *round_trip_ms, session.input_delay_ms);
    }
    std::fflush(stdout);
    // Only now, with the greeting over, does measuring start, from the round trip that the
    // greeting found.
    link->start_measuring(*round_trip_ms);
    session.link = std::move(link);
    return session;
}

}  // namespace vornlisk
