/*
 * Drives a RoomLink over a fake channel held in memory, and checks the line and exit status that
 * room_ending gives for each way a connection closes. A test fills the incoming queue, calls
 * receive on the link, and then looks at the returned event, the link's state and the bytes in
 * sent. The fixture owns both containers and the channel only refers to them, so a test can refill
 * or clear them between calls. No server or socket takes part.
 */
#include "host/net/room_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "room/room_rules.h"

namespace vornlisk {
namespace {

using Incoming = WebSocketChannel::Incoming;

// A channel whose incoming messages the test queues and whose outgoing ones
// it reads back.
class FakeChannel : public WebSocketChannel {
public:
    std::deque<Incoming>& incoming;
    std::vector<std::vector<std::uint8_t>>& sent;
    FakeChannel(std::deque<Incoming>& in, std::vector<std::vector<std::uint8_t>>& out)
        : incoming(in), sent(out) {}
    void send(std::span<const std::uint8_t> bytes) override { sent.emplace_back(bytes.begin(), bytes.end()); }
    // Ignores the wait time and returns a default Incoming at once when the queue is empty, so a
    // test never blocks here.
    Incoming receive(int) override {
        if (incoming.empty()) return {};
        Incoming next = incoming.front();
        incoming.pop_front();
        return next;
    }
    void close(int) override {}
};

Incoming text(std::string_view words) {
    Incoming in;
    in.kind = Incoming::Kind::Text;
    in.text = std::string(words);
    return in;
}

Incoming binary(const Message& message) {
    Incoming in;
    in.kind = Incoming::Kind::Binary;
    in.bytes = encode_message(message);
    return in;
}

// The reason travels in the same text field that holds the words of a text message; kind tells the
// two apart.
Incoming closed(room::CloseCode code, std::string reason) {
    Incoming in;
    in.kind = Incoming::Kind::Closed;
    in.close_code = static_cast<std::uint16_t>(code);
    in.text = std::move(reason);
    return in;
}

// The containers must be declared before link: its channel holds references to them, and members
// are destroyed in reverse order, so the link goes first.
struct RoomLinkFixture : ::testing::Test {
    std::deque<Incoming> incoming;
    std::vector<std::vector<std::uint8_t>> sent;
    RoomLink link{std::make_unique<FakeChannel>(incoming, sent), "Duel-7"};
};

TEST_F(RoomLinkFixture, the_server_words_set_the_part_and_the_game_messages_come_through) {
    // Each receive call below uses up one of these four. The server's words come back as Nothing
    // and show only in side() and other_joined(), while the game message comes back as Received.
    incoming = {text(room::you_host), text("something newer"), text(room::other_joined), binary(Ready{})};
    EXPECT_EQ(link.receive(0).kind, NetLink::Event::Kind::Nothing);
    EXPECT_EQ(link.side(), NetSide::Host);
    EXPECT_FALSE(link.other_joined());
    EXPECT_EQ(link.receive(0).kind, NetLink::Event::Kind::Nothing);  // unknown words are left alone
    EXPECT_EQ(link.receive(0).kind, NetLink::Event::Kind::Nothing);
    EXPECT_TRUE(link.other_joined());
    const NetLink::Event ready = link.receive(0);
    ASSERT_EQ(ready.kind, NetLink::Event::Kind::Received);
    EXPECT_TRUE(std::holds_alternative<Ready>(ready.message));

    // A later word replaces the part set earlier: the link was Host until now.
    incoming = {text(room::you_join)};
    link.receive(0);
    EXPECT_EQ(link.side(), NetSide::Joiner);

    link.send(Bye{});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], encode_message(Bye{}));
}

TEST_F(RoomLinkFixture, a_held_event_comes_first_and_bad_bytes_are_a_fault) {
    NetLink::Event hello;
    hello.kind = NetLink::Event::Kind::Received;
    hello.message = Hello{};
    link.hold(hello);
    Incoming garbage;
    garbage.kind = Incoming::Kind::Binary;
    // 0xee is 238, a kind the decoder does not know, and that number must reach the fault's text.
    garbage.bytes = {0xee};
    incoming = {garbage};
    // The held event wins although a message is already waiting in the channel. That message is
    // not lost: the next call returns it as a fault.
    EXPECT_TRUE(std::holds_alternative<Hello>(link.receive(0).message));
    const NetLink::Event fault = link.receive(0);
    EXPECT_EQ(fault.kind, NetLink::Event::Kind::Fault);
    EXPECT_NE(fault.text.find("unknown kind 238"), std::string::npos) << fault.text;
}

// Pings are answered at once and never reach the lockstep; the answers to
// this side's own pings set the round trip.
TEST_F(RoomLinkFixture, pings_are_answered_and_pongs_measure_the_round_trip) {
    // A single receive call takes both messages: it answers the ping with the same id, 77, and
    // goes on to the hash instead of returning Nothing.
    incoming = {binary(Ping{77}), binary(StateHash{1, 2})};
    const NetLink::Event hash = link.receive(0);
    EXPECT_TRUE(std::holds_alternative<StateHash>(hash.message));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], encode_message(Pong{77}));

    link.start_measuring(40);
    EXPECT_EQ(link.round_trip_ms(), 40);
    // Drops the earlier pong, so that sent[0] below can only be the link's own ping.
    sent.clear();
    // Nothing is queued here; the call is made because receive is also what sends the ping once
    // measuring has started.
    link.receive(0);
    ASSERT_EQ(sent.size(), 1u);
    const DecodedMessage ping = decode_message(sent[0]);
    ASSERT_TRUE(std::holds_alternative<Ping>(ping.message));
    // A stray answer changes nothing; the answer to the ping does (it came
    // back within a millisecond or so: the round trip moves down).
    incoming = {binary(Pong{std::get<Ping>(ping.message).id + 1})};
    link.receive(0);
    EXPECT_EQ(link.round_trip_ms(), 40);
    incoming = {binary(Pong{std::get<Ping>(ping.message).id})};
    link.receive(0);
    // The sample comes from real elapsed time, so only the direction is checked, not a value. The
    // answer has to arrive in under 40 ms for the figure to drop below its starting 40.
    EXPECT_LT(link.round_trip_ms(), 40);
    EXPECT_GT(link.round_trip_variance_ms(), 0);
    // One ping out at a time, the next only after the interval.
    sent.clear();
    // The last ping has been answered, so it is the interval, not an open ping, that keeps this
    // call from sending another.
    link.receive(0);
    EXPECT_TRUE(sent.empty());
}

TEST(RoomEnding, each_close_gives_its_line_and_status) {
    struct Case {
        Incoming ending;
        std::string line;
        int status;
    };
    Incoming lost;
    lost.kind = Incoming::Kind::Closed;
    lost.text = "End of file";
    // Both variants copy lost before their own flag is set, so each case carries one flag at most.
    Incoming silent = lost;
    silent.timed_out = true;
    silent.text = "nothing heard for 20 s";
    Incoming too_large = lost;
    too_large.too_large = true;
    too_large.text = "a message larger than 2048 bytes";
    // Status 2 goes with a full room or a full server, and 1 with the other endings. A close with
    // a reason passes it on after the common opening words; flooding has an empty one, so its code
    // 4005 is shown instead. For other_left the given reason is replaced by a fixed line.
    const Case cases[] = {
        {closed(room::CloseCode::other_left, "the host left"), "the other player left", 1},
        {closed(room::CloseCode::room_full, "two are in it"), "the room Duel-7 is full", 2},
        {closed(room::CloseCode::server_full, "no room"), "the server is full", 2},
        {closed(room::CloseCode::shutting_down, "the server is stopping"),
         "the server closed the game: the server is stopping", 1},
        {closed(room::CloseCode::flooding, ""), "the server closed the game: code 4005", 1},
        {lost, "the server closed the game: the connection was lost (End of file)", 1},
        {silent, "the server closed the game: nothing heard for 20 s", 1},
        {too_large, "the server sent a message larger than 2048 bytes", 1},
    };
    for (const Case& c : cases) {
        const RoomEnding ending = room_ending(c.ending, "Duel-7");
        EXPECT_EQ(ending.line, c.line);
        EXPECT_EQ(ending.exit_status, c.status) << c.line;
    }
}

}  // namespace
}  // namespace vornlisk
