/*
 * Drives the room bookkeeping directly, with no sockets or processes. Each test sends members
 * through enter, relay, leave or close_all and then compares what they heard, in order, and what
 * was logged. FakeMember turns each call made on it into one line of text, so a single comparison
 * of vectors covers kind, content, order and the absence of anything extra. The address counts and
 * the log's durations are checked on their own at the end.
 */
#include "server/rooms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornlisk::server {
namespace {

// A member that notes what the rooms do to it.
class FakeMember : public Member {
public:
    explicit FakeMember(std::string address) : address_(std::move(address)) {}
    void send_text(std::string_view text) override { heard.push_back("text " + std::string(text)); }
    void send_binary(std::string message) override { heard.push_back("binary " + message); }
    void close(room::CloseCode code, std::string_view reason) override {
        heard.push_back("close " + std::to_string(static_cast<int>(code)) + " " + std::string(reason));
    }
    const std::string& address() const override { return address_; }
    std::vector<std::string> heard;

private:
    std::string address_;
};

struct RoomsFixture : ::testing::Test {
    std::vector<std::string> log;
    // At most two rooms. log is declared above because members are built in order and destroyed in
    // reverse, so the callback finds it alive for as long as rooms exists.
    Rooms rooms{2, [this](const std::string& line) { log.push_back(line); }};
    FakeMember a{"192.0.2.1"}, b{"192.0.2.2"}, c{"192.0.2.3"};
};

TEST_F(RoomsFixture, host_joiner_and_a_refused_third) {
    EXPECT_EQ(rooms.enter("Room", a), Rooms::Entry::hosts);
    // Nobody is there to receive this; b's list below shows that it is not kept for a later
    // joiner.
    rooms.relay(a, "alone");
    EXPECT_EQ(rooms.enter("rOOM", b), Rooms::Entry::joins);
    EXPECT_EQ(rooms.enter("room", c), Rooms::Entry::full);
    rooms.relay(a, "to b");
    rooms.relay(b, "to a");
    EXPECT_EQ(a.heard, (std::vector<std::string>{"text host", "text joined", "binary to a"}));
    EXPECT_EQ(b.heard, (std::vector<std::string>{"text join", "binary to b"}));
    EXPECT_TRUE(c.heard.empty());
    // A refused member stays without a room, as if it had never entered.
    EXPECT_EQ(c.room, nullptr);
}

TEST_F(RoomsFixture, leaving_closes_the_other_and_frees_the_name) {
    rooms.enter("x", a);
    rooms.enter("x", b);
    rooms.leave(b, "the other player left", "left");
    EXPECT_EQ(a.heard.back(), "close 4000 the other player left");
    EXPECT_EQ(a.room, nullptr);
    EXPECT_EQ(rooms.size(), 0u);
    rooms.leave(a, "again", "left");  // nothing: no longer in a room
    EXPECT_EQ(rooms.enter("X", c), Rooms::Entry::hosts);
    // Exactly three lines, so the second leave of a logged nothing.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "room 1 opened by 192.0.2.1");
    EXPECT_EQ(log[1], "room 1 closed after 0 s (host 192.0.2.1, joiner 192.0.2.2): the joiner left");
    EXPECT_EQ(log[2], "room 2 opened by 192.0.2.3");
}

TEST_F(RoomsFixture, a_full_server_refuses_a_new_room_and_close_all_empties_it) {
    FakeMember d{"192.0.2.4"};
    rooms.enter("one", a);
    rooms.enter("two", b);
    EXPECT_EQ(rooms.enter("three", c), Rooms::Entry::server_full);
    // Both places are taken, but joining opens no room and still succeeds.
    EXPECT_EQ(rooms.enter("one", d), Rooms::Entry::joins);
    rooms.close_all(room::CloseCode::shutting_down, "bye", "stopped");
    for (FakeMember* member : {&a, &b, &d}) {
        EXPECT_EQ(member->heard.back(), "close 4003 bye");
        EXPECT_EQ(member->room, nullptr);
    }
    EXPECT_EQ(rooms.size(), 0u);
}

TEST(AddressCounts, each_address_up_to_its_limit) {
    AddressCounts counts(2);
    EXPECT_TRUE(counts.take("a"));
    EXPECT_TRUE(counts.take("a"));
    EXPECT_FALSE(counts.take("a"));
    EXPECT_TRUE(counts.take("b"));
    // Frees one of the two places held by "a"; "b" is counted separately throughout.
    counts.give_back("a");
    EXPECT_TRUE(counts.take("a"));
}

TEST(LogDuration, seconds_minutes_hours) {
    using std::chrono::seconds;
    EXPECT_EQ(log_duration(seconds(42)), "42 s");
    EXPECT_EQ(log_duration(seconds(182)), "3 min 2 s");
    // 7500 is 2 * 3600 + 300, shown as hours and minutes without seconds, while 182 is 3 * 60 + 2.
    EXPECT_EQ(log_duration(seconds(7500)), "2 h 5 min");
}

}  // namespace
}  // namespace vornlisk::server
