// vornlisk-server under attack, through the binary on loopback: each case
// ends with a new pair playing in another room, from another address.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "room/room_rules.h"
#include "server/room_client.h"
#include "server/room_pair.h"
#include "server/server_process.h"

namespace vornlisk::testing {
namespace {

constexpr auto code = [](room::CloseCode close_code) { return static_cast<std::uint16_t>(close_code); };

// What the other member of a room hears once its partner is closed: maybe
// some relayed messages, then other_left with `reason`.
void expect_told_other_left(RoomClient& member, const std::string& reason) {
    Heard heard = member.receive();
    for (int skipped = 0; heard.kind == Heard::Kind::binary && skipped < 100'000; ++skipped)
        heard = member.receive();
    EXPECT_TRUE(heard.kind == Heard::Kind::closed && heard.close_code == code(room::CloseCode::other_left) &&
                heard.reason == reason)
        << describe(heard);
}

TEST(RoomServerAttack, garbage_before_the_upgrade_is_closed) {
    ServerProcess server;
    const std::string garbage[] = {
        std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11),  // a TLS greeting
        "\r\n\r\n\r\n",
        "GET / HTTP/9.9\r\n\r\n",
        "GET /room/x HTTP/1.1\r\nHost: a\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: vornlisk-room-1\r\n\r\n",  // no key
        "GET / HTTP/1.1\r\nX-Long: " + std::string(20'000, 'x') + "\r\n\r\n",
        "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
        std::string(5000, '\0'),
    };
    for (const std::string& bytes : garbage) {
        RawConnection raw(server.port());
        raw.send(bytes);
        EXPECT_TRUE(raw.wait_for_close().closed) << bytes.substr(0, 40);
    }
    expect_server_serves_a_pair(server.port());
}

TEST(RoomServerAttack, a_message_over_the_limit_closes_its_sender) {
    ServerProcess server;
    for (const std::size_t size : {room::max_message_bytes + 1, std::size_t{1} << 20}) {
        SCOPED_TRACE(size);
        RoomPair pair = open_pair(server.port(), "large");
        pair.host->send_binary(std::string(size, 'x'));  // the server may close before it is all sent
        expect_closed_with(*pair.host, code(room::CloseCode::too_large));
        expect_told_other_left(*pair.joiner, "the other player sent a message too large");
    }
    expect_server_serves_a_pair(server.port());
}

TEST(RoomServerAttack, a_flood_of_messages_closes_its_sender) {
    ServerProcess server;
    RoomPair pair = open_pair(server.port(), "flood");
    // Far more than 500 in the first second on any machine; the server
    // closes the sender and reads the rest away.
    for (int i = 0; i < 5000 && pair.joiner->send_binary("spam"); ++i) {
    }
    expect_closed_with(*pair.joiner, code(room::CloseCode::flooding));
    expect_told_other_left(*pair.host, "the other player sent too many messages");
    // Pings count as well.
    RoomPair pingers = open_pair(server.port(), "pings");
    for (int i = 0; i < 5000 && pingers.host->ping(); ++i) {
    }
    expect_closed_with(*pingers.host, code(room::CloseCode::flooding));
    expect_server_serves_a_pair(server.port());
}

TEST(RoomServerAttack, one_address_holds_sixteen_connections_and_the_rest_are_closed) {
    ServerProcess server;
    std::vector<std::unique_ptr<RoomClient>> held;
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        try {
            held.push_back(std::make_unique<RoomClient>(server.port(), "/room/crowd-" + std::to_string(i)));
            const Heard heard = held.back()->receive();
            EXPECT_EQ(heard.data, room::you_host) << describe(heard);
        } catch (const std::runtime_error&) {
            ++refused;
        }
    }
    EXPECT_EQ(held.size(), 16u);
    EXPECT_EQ(refused, 84);
    // Another address is served meanwhile.
    expect_server_serves_a_pair(server.port());
    // Once they go, the address is served again.
    held.clear();
    std::unique_ptr<RoomClient> again;
    for (int attempt = 0; attempt < 200 && !again; ++attempt) {
        try {
            again = std::make_unique<RoomClient>(server.port(), "/room/again");
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_TRUE(again);
    EXPECT_EQ(again->receive().data, room::you_host);
}

TEST(RoomServerAttack, an_upgrade_that_never_finishes_is_closed) {
    ServerProcess server({"--upgrade-timeout", "0.3"});
    RawConnection silent(server.port());
    RawConnection half_a_request(server.port());
    half_a_request.send("GET /room/slow HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n");
    // A file request kept alive is closed too once it asks nothing more.
    RawConnection kept_alive(server.port());
    kept_alive.send("GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    for (RawConnection* connection : {&silent, &half_a_request, &kept_alive})
        EXPECT_TRUE(connection->wait_for_close().closed);
    expect_server_serves_a_pair(server.port());
}

TEST(RoomServerAttack, connections_beyond_the_servers_limit_are_closed) {
    ServerProcess server({"--max-connections", "3"});
    RoomPair pair = open_pair(server.port(), "kept");
    RawConnection third(server.port());
    RawConnection fourth(server.port());
    EXPECT_TRUE(fourth.wait_for_close().closed);
    expect_relays(pair);
}

TEST(RoomServerAttack, behind_the_trusted_proxy_clients_count_by_their_forwarded_address) {
    ServerProcess server({"--trusted-proxy", "127.0.0.1", "--max-per-address", "2"});
    const Headers first_client{{"X-Forwarded-For", "10.1.1.1, 203.0.113.5"}};
    RoomClient a(server.port(), "/room/p1", first_client);
    RoomClient b(server.port(), "/room/p2", first_client);
    EXPECT_EQ(a.receive().data, room::you_host);
    EXPECT_EQ(b.receive().data, room::you_host);
    EXPECT_THROW(RoomClient(server.port(), "/room/p3", first_client), std::runtime_error);
    RoomClient other(server.port(), "/room/p4", Headers{{"X-Forwarded-For", "203.0.113.6"}});
    EXPECT_EQ(other.receive().data, room::you_host);
    EXPECT_TRUE(server.log_shows("opened by 203.0.113.5"));
    EXPECT_TRUE(server.log_shows("opened by 203.0.113.6"));
    // Not the proxy: counted by its own address, its header ignored.
    RoomClient direct(server.port(), "/room/p5", first_client, "127.0.0.3");
    EXPECT_EQ(direct.receive().data, room::you_host);
    EXPECT_TRUE(server.log_shows("opened by 127.0.0.3"));
}

}  // namespace
}  // namespace vornlisk::testing
