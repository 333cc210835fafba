// vornlisk-server pairing and relaying games, through the binary on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "room/room_rules.h"
#include "server/room_client.h"
#include "server/room_pair.h"
#include "server/server_process.h"

namespace vornlisk::testing {
namespace {

// Gives the 16-bit number that a WebSocket close frame carries, so that a close code can be
// compared with Heard::close_code and handed to expect_closed_with.
constexpr auto code = [](room::CloseCode close_code) { return static_cast<std::uint16_t>(close_code); };

// Message i is 1 + i % 40 copies of the side's letter followed by i in decimal: numbered('h', 0)
// is "h0" and numbered('h', 41) is "hh41". The lengths vary and the number tells any two messages
// of a side apart, so a lost, swapped or cut message cannot pass for the expected one. i must not
// be negative, since it feeds an unsigned length.
std::string numbered(char side, int i) {
    std::string message(1 + static_cast<std::size_t>(i % 40), side);
    message += std::to_string(i);
    return message;
}

TEST(RoomServer, relays_every_message_unchanged_and_in_order_both_ways) {
    ServerProcess server;
    RoomPair pair = open_pair(server.port(), "order");
    constexpr int count = 300;
    // Both sides send all their messages before either reads one, so the two directions overlap
    // and the order has to hold while messages pile up.
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(pair.host->send_binary(numbered('h', i)));
        ASSERT_TRUE(pair.joiner->send_binary(numbered('j', i)));
    }
    // Reading stops at the first mismatch: after one lost message each later one would differ too,
    // and the index printed with the failure shows where the order broke.
    for (int i = 0; i < count; ++i) {
        const Heard at_joiner = pair.joiner->receive();
        ASSERT_TRUE(at_joiner.kind == Heard::Kind::binary && at_joiner.data == numbered('h', i))
            << i << ": " << describe(at_joiner);
        const Heard at_host = pair.host->receive();
        ASSERT_TRUE(at_host.kind == Heard::Kind::binary && at_host.data == numbered('j', i))
            << i << ": " << describe(at_host);
    }
    // The largest message a game sends, and an empty one.
    const std::string largest(room::max_message_bytes, '\x7f');
    // The size is the limit itself, which pins the limit as inclusive. The empty message is sent
    // right behind it, so the order is checked here as well.
    ASSERT_TRUE(pair.host->send_binary(largest));
    ASSERT_TRUE(pair.host->send_binary(""));
    EXPECT_EQ(pair.joiner->receive().data, largest);
    const Heard empty = pair.joiner->receive();
    // Empty data alone would not show that a message came, so the kind is checked with it.
    EXPECT_TRUE(empty.kind == Heard::Kind::binary && empty.data.empty()) << describe(empty);
}

// What the server drops gives no sign of its own. The proof is that the first thing the joiner
// hears after its greeting is "after", which covers both the early binary message and the text.
TEST(RoomServer, drops_what_the_host_sends_alone_and_text_from_a_member) {
    ServerProcess server;
    RoomClient host(server.port(), "/room/alone");
    EXPECT_EQ(host.receive().data, room::you_host);
    ASSERT_TRUE(host.send_binary("before the joiner came"));
    // The ping follows the message on the same connection, so a server that has handled the ping
    // has already met the message while the host was alone.
    ASSERT_TRUE(host.ping());
    RoomClient joiner(server.port(), "/room/alone");
    EXPECT_EQ(joiner.receive().data, room::you_join);
    // Hearing this shows the host that the room is paired. Without the wait, "after" could be sent
    // too early and be dropped like the first message.
    EXPECT_EQ(host.receive().data, room::other_joined);
    ASSERT_TRUE(host.send_text("host"));  // text is the server's own: never passed on
    ASSERT_TRUE(host.send_binary("after"));
    const Heard first = joiner.receive();
    EXPECT_TRUE(first.kind == Heard::Kind::binary && first.data == "after") << describe(first);
}

// The late members differ from the pair's name in case alone. A server that kept the cases apart
// would make each of them the host of a new room instead of closing it with room_full.
TEST(RoomServer, names_differing_in_case_meet_and_a_third_member_is_refused) {
    ServerProcess server;
    RoomPair pair = open_pair(server.port(), "Tea-Time");
    RoomClient third(server.port(), "/room/tEA-tIME");
    expect_closed_with(third, code(room::CloseCode::room_full));
    RoomClient fourth(server.port(), "/room/TEA-TIME");
    expect_closed_with(fourth, code(room::CloseCode::room_full));
    // Turning others away must leave the pair in the room untouched.
    expect_relays(pair);
}

// Runs four rounds, each of the two ways to leave for each of the two sides. The close code is the
// same in all of them; the reason text alone tells a game that closed from a connection that was
// lost.
TEST(RoomServer, a_member_leaving_closes_the_other_and_frees_the_name) {
    struct Case {
        const char* how;
        bool close_frame;  // the game closes; otherwise its connection just ends
        const char* reason;
    };
    const Case cases[] = {{"closes", true, "the other player left"},
                          {"is killed", false, "the other player's connection was lost"}};
    // All the rounds share one server and one room name, so a name that stayed taken would also
    // fail the round after it.
    ServerProcess server;
    for (const Case& c : cases) {
        for (const bool host_leaves : {false, true}) {
            SCOPED_TRACE(std::string(host_leaves ? "the host " : "the joiner ") + c.how);
            RoomPair pair = open_pair(server.port(), "leaving");
            RoomClient& leaving = host_leaves ? *pair.host : *pair.joiner;
            RoomClient& staying = host_leaves ? *pair.joiner : *pair.host;
            if (c.close_frame)
                leaving.close();
            else
                leaving.abort();
            const Heard heard = staying.receive();
            EXPECT_TRUE(heard.kind == Heard::Kind::closed &&
                        heard.close_code == code(room::CloseCode::other_left) && heard.reason == c.reason)
                << describe(heard);
            // The room is gone: the name opens a new one.
            RoomPair next = open_pair(server.port(), "LEAVING");
            expect_relays(next);
        }
    }
}

// There are two kinds of refusal. A bad target is answered with a close code, which needs a
// finished upgrade, while a missing or wrong protocol fails the upgrade itself, so the client's
// constructor throws.
TEST(RoomServer, refuses_bad_names_and_upgrades_without_the_protocol) {
    ServerProcess server;
    // In turn: an empty name, a character that names may not hold, a name of 33 characters, a path
    // that only resembles the room path, and the bare root.
    for (const char* target :
         {"/room/", "/room/a_b", "/room/abcdefghijklmnopqrstuvwxyz0123456", "/rooms/x", "/"}) {
        RoomClient client(server.port(), target);
        SCOPED_TRACE(target);
        expect_closed_with(client, code(room::CloseCode::bad_room));
    }
    EXPECT_THROW(RoomClient(server.port(), "/room/abc", Headers{}, "127.0.0.1", false), std::runtime_error);
    EXPECT_THROW(RoomClient(server.port(), "/room/abc",
                            Headers{{"Sec-WebSocket-Protocol", "vornlisk-room-2"}}, "127.0.0.1", false),
                 std::runtime_error);
    // The refusals must not have harmed the server for those who come next.
    expect_server_serves_a_pair(server.port());
}

// With one room allowed, a second name needs a new room and is refused, while a joiner enters the
// room that already exists and takes up no further one.
TEST(RoomServer, a_full_server_refuses_another_room_but_not_a_joiner) {
    ServerProcess server({"--max-rooms", "1"});
    RoomClient host(server.port(), "/room/one");
    // Waiting for the greeting makes sure that room "one" holds the only place before "two" is
    // asked for.
    EXPECT_EQ(host.receive().data, room::you_host);
    RoomClient other(server.port(), "/room/two");
    expect_closed_with(other, code(room::CloseCode::server_full));
    RoomClient joiner(server.port(), "/room/one");
    EXPECT_EQ(joiner.receive().data, room::you_join);
}

TEST(RoomServer, a_host_alone_too_long_and_a_silent_member_are_closed) {
    // The alone limit is the shorter one, so the first client, which sends nothing either, reaches
    // 0.2 s alone before 0.5 s of silence and is closed with the code for waiting.
    ServerProcess server({"--alone-timeout", "0.2", "--idle-timeout", "0.5"});
    RoomClient alone(server.port(), "/room/waiting");
    EXPECT_EQ(alone.receive().data, room::you_host);
    expect_closed_with(alone, code(room::CloseCode::waited_too_long));

    // The joiner sends nothing, not even pings; the host keeps pinging.
    RoomClient host(server.port(), "/room/silent");
    EXPECT_EQ(host.receive().data, room::you_host);
    RoomClient joiner(server.port(), "/room/silent");
    EXPECT_EQ(joiner.receive().data, room::you_join);
    EXPECT_EQ(host.receive().data, room::other_joined);
    // The host connected before the joiner, so without these pings its own silence would reach the
    // limit first. They make the joiner the one that is closed.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.ping());
    expect_closed_with(joiner, code(room::CloseCode::silent));
    // Closing a silent member counts as its leaving, so the host hears the same code as when a
    // joiner goes by itself.
    const Heard heard = host.receive();
    EXPECT_TRUE(heard.kind == Heard::Kind::closed && heard.close_code == code(room::CloseCode::other_left))
        << describe(heard);
}

TEST(RoomServer, logs_each_room_opened_and_closed_with_its_addresses_and_never_its_name) {
    ServerProcess server;
    {
        RoomPair pair = open_pair(server.port(), "Secret-Name-42", "127.0.0.2");
        pair.joiner->close();
        expect_closed_with(*pair.host, code(room::CloseCode::other_left));
    }
    // The log is written by another process, so the test waits for the closing line before it
    // takes the copy that the checks below search.
    ASSERT_TRUE(server.log_shows("closed"));
    const std::string log = server.log();
    EXPECT_NE(log.find("room 1 opened by 127.0.0.2"), std::string::npos) << log;
    EXPECT_NE(log.find("(host 127.0.0.2, joiner 127.0.0.2): the joiner left"), std::string::npos) << log;
    // The first letter is left out so that "Secret" and "secret" are both found; the next line
    // looks for the name in capitals.
    EXPECT_EQ(log.find("ecret"), std::string::npos) << log;
    EXPECT_EQ(log.find("ECRET"), std::string::npos) << log;
}

// Covers three states that a connection can be in at shutdown: paired in a room, alone in a room,
// and not yet through its request. The first two hear a close code with a reason; the last can
// only see its connection end.
TEST(RoomServer, sigterm_closes_every_room_with_a_reason_and_exits_zero) {
    ServerProcess server;
    RoomPair first = open_pair(server.port(), "first");
    RoomClient waiting(server.port(), "/room/second");
    EXPECT_EQ(waiting.receive().data, room::you_host);
    RawConnection idle(server.port());  // a connection that never finished its request
    server.send_signal(SIGTERM);
    for (RoomClient* member : {first.host.get(), first.joiner.get(), &waiting}) {
        const Heard heard = member->receive();
        EXPECT_TRUE(heard.kind == Heard::Kind::closed &&
                    heard.close_code == code(room::CloseCode::shutting_down) && !heard.reason.empty())
            << describe(heard);
    }
    EXPECT_TRUE(idle.wait_for_close().closed);
    // wait_for_exit gives -1 for a process ended by a signal, so 0 shows that the server handled
    // SIGTERM and returned by itself.
    EXPECT_EQ(server.wait_for_exit(), 0) << server.log();
    // This line belongs to the room with the waiting host, hence "joiner none". Its 0 s holds as
    // long as the test takes less than a second to get here.
    EXPECT_NE(server.log().find("closed after 0 s (host 127.0.0.1, joiner none): the server stopped"),
              std::string::npos)
        << server.log();
}

TEST(RoomServer, help_version_and_bad_options) {
    TempFolder folder;
    const ProgramRun help = run_command({VORNLISK_SERVER_BINARY, "--help"}, folder.path());
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find("--max-per-address N"), std::string::npos) << help.out;
    const ProgramRun version = run_command({VORNLISK_SERVER_BINARY, "--version"}, folder.path());
    EXPECT_EQ(version.out, "vornlisk-server " VORNLISK_VERSION "\n");
    // 70000 is above 65535, the highest port. A fault in the command line exits with 2, while a
    // failure in starting up, as with the missing site folder below, exits with 1.
    const ProgramRun bad = run_command({VORNLISK_SERVER_BINARY, "--listen", "70000"}, folder.path());
    EXPECT_EQ(bad.exit_status, 2);
    EXPECT_NE(bad.err.find("vornlisk-server: --listen needs"), std::string::npos) << bad.err;
    // Port 0 lets the system pick a free port, so a port already in use cannot be what fails. The
    // relative folder is looked up in the new temporary folder, where nothing has created it.
    const ProgramRun no_site = run_command(
        {VORNLISK_SERVER_BINARY, "--listen", "127.0.0.1:0", "--site", "no-such-folder"}, folder.path());
    EXPECT_EQ(no_site.exit_status, 1);
    EXPECT_NE(no_site.err.find("cannot serve the site"), std::string::npos) << no_site.err;
}

}  // namespace
}  // namespace vornlisk::testing
