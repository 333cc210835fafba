/*
 * Brings two clients into one room and checks what they hear from the server. open_pair comes
 * first, as the other pair checks need both members to have read their role messages. Mismatches
 * are recorded as gtest failures, while a refused connection throws from RoomClient.
 */
#include "server/room_pair.h"

#include <gtest/gtest.h>

#include <atomic>

namespace vornlisk::testing {

namespace {

void expect_text(RoomClient& client, std::string_view text) {
    const Heard heard = client.receive();
    EXPECT_TRUE(heard.kind == Heard::Kind::text && heard.data == text)
        << "expected text \"" << text << "\", heard " << describe(heard);
}

}  // namespace

RoomPair open_pair(std::uint16_t port, std::string_view name, std::string_view source) {
    RoomPair pair;
    const std::string target = "/room/" + std::string(name);
    pair.host = std::make_unique<RoomClient>(port, target, Headers{}, source);
    // The host hears its part before the joiner connects, which fixes who is who.
    expect_text(*pair.host, "host");
    pair.joiner = std::make_unique<RoomClient>(port, target, Headers{}, source);
    expect_text(*pair.joiner, "join");
    expect_text(*pair.host, "joined");
    return pair;
}

void expect_relays(RoomPair& pair) {
    // The length is explicit, 13 letters and spaces plus 2 bytes, because the text would otherwise
    // end at the zero byte. 0xff is never valid UTF-8, so the message must travel as binary.
    const std::string to_joiner("from the host\0\xff", 15);
    const std::string to_host("from the joiner");
    ASSERT_TRUE(pair.host->send_binary(to_joiner));
    ASSERT_TRUE(pair.joiner->send_binary(to_host));
    const Heard at_joiner = pair.joiner->receive();
    EXPECT_TRUE(at_joiner.kind == Heard::Kind::binary && at_joiner.data == to_joiner) << describe(at_joiner);
    const Heard at_host = pair.host->receive();
    EXPECT_TRUE(at_host.kind == Heard::Kind::binary && at_host.data == to_host) << describe(at_host);
}

void expect_server_serves_a_pair(std::uint16_t port, std::string_view source) {
    // Counts across calls in this process, giving after-1, after-2 and so on, so repeated checks
    // do not meet in one room.
    static std::atomic<int> rooms{0};
    RoomPair pair = open_pair(port, "after-" + std::to_string(++rooms), source);
    expect_relays(pair);
}

void expect_closed_with(RoomClient& client, std::uint16_t code) {
    const Heard heard = client.receive();
    EXPECT_TRUE(heard.kind == Heard::Kind::closed && heard.close_code == code)
        << "expected a close " << code << ", heard " << describe(heard);
}

}  // namespace vornlisk::testing
