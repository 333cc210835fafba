// A waiting vornlisk --host against a joiner of the test's own, which sends
// what a modified game could: keys of the other mage, keys that end the
// game, a message longer than any the game sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "net/test_peer.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using testing::RunningProgram;
using testing::TempFolder;
using testing::TestPeer;

// New Game at 14 s, then 30 s of the duel and the script ends: exit 0.
constexpr const char* host_script = "wait 14000\nmouse 300 90 1\nwait 20\nmouse 300 90 0\nwait 30000\n";
// Real time, not the script's virtual time, and it applies to each wait separately.
constexpr std::chrono::seconds wait_for_host{10};

// A host on a free port of the loopback, started with script in a folder
// of its own; port() is 0 if it did not say it waits.
class WaitingHost {
public:
    explicit WaitingHost(const char* script = host_script)
        : program_(command(folder_, script), folder_.path()), port_(said_port()) {}

    std::uint16_t port() const { return port_; }
    const TempFolder& folder() const { return folder_; }
    testing::ProgramRun finish() { return program_.finish(); }

private:
    // Static, because it runs while the object is still being built and so takes the folder as an
    // argument. The script must be on disk before the program starts, and its bare name resolves
    // because the program runs in that folder. Port 0 asks the system for a free port.
    static std::vector<std::string> command(const TempFolder& folder, const char* script) {
        std::ofstream(folder / "host.txt") << script;
        return {VORNLISK_BINARY, "--headless",  "--script",  "host.txt",
                "--host",        "127.0.0.1:0", "--drive-a", VORNLISK_SOURCE_DIR "/drive_a"};
    }
    // The second wait is for the text behind the number, so that a port is not read while its
    // digits are still arriving. stoi stops at the first character that is no digit: "4242 ("
    // gives 4242.
    std::uint16_t said_port() {
        const std::string said = "waiting for the other player on port ";
        if (!program_.wait_for_output(said, wait_for_host)) return 0;
        if (!program_.wait_for_output(" (", wait_for_host)) return 0;
        const std::size_t at = program_.out().find(said) + said.size();
        return static_cast<std::uint16_t>(std::stoi(program_.out().substr(at)));
    }
    // Members are initialised in the order declared here, which must stay: the program needs the
    // folder, and the port is read from the program's output.
    TempFolder folder_;
    RunningProgram program_;
    std::uint16_t port_;
};

// Each case gets a new host and a new joiner, since a broken rule ends the session. Permitted keys
// let the host's script run out, with status 0 and an empty stderr; a broken rule gives status 1
// and one line naming it.
TEST(HostilePeer, the_host_holds_the_joiner_to_the_rules_for_its_keys) {
    // Escape and Ctrl+C are the character codes 27 and 3. Up has no character and is told by its
    // scan code.
    const KeyPress up{0, scan::up, false}, escape{27, 0, false}, ctrl_c{3, 0, false};
    const KeyPress q{'q', 0, false}, eight{'8', 0, false}, five{'5', 0, false}, minus{'-', 0, false};
    struct Case {
        const char* name;
        std::vector<TestPeer::TimedKey> keys;
        int exit_status;
        std::string said;
    };
    const std::string not_its_mage =
        "vornlisk: the other player broke a rule: in the duel a player's keys act only for their own mage\n";
    const std::string ends_the_game =
        "vornlisk: the other player broke a rule: only the host's keys end the game\n";
    // Times are in virtual milliseconds. The host clicks New Game at 14000 and its script ends at
    // 44020, so keys at 25000 to 27000 fall in the duel and one at 5000 comes before the click.
    const Case cases[] = {
        {"BRYX's own keys in the duel", {{25000, eight}, {26000, five}, {27000, minus}}, 0, ""},
        {"KALDREN's Up in the duel", {{25000, up}}, 1, not_its_mage},
        {"a key of no mage's in the duel", {{25000, q}}, 1, not_its_mage},
        {"Escape in the menu", {{5000, escape}}, 1, ends_the_game},
        {"Ctrl+C in the duel", {{25000, ctrl_c}}, 1, ends_the_game},
    };
    for (const Case& c : cases) {
        WaitingHost host;
        const std::uint16_t port = host.port();
        ASSERT_NE(port, 0) << c.name;
        TestPeer peer;
        ASSERT_TRUE(peer.connect(port)) << c.name;
        std::string why;
        ASSERT_TRUE(peer.join(testing::source_tree_identity(), why)) << c.name << ": " << why;
        // 60 s is more than the 44 s of the host's script, so the joiner does not run out of time
        // first.
        peer.play(c.keys, 60'000);
        const testing::ProgramRun run = host.finish();
        EXPECT_EQ(run.exit_status, c.exit_status) << c.name << ": " << describe(run);
        EXPECT_EQ(run.err, c.said) << c.name;
    }
}

TEST(HostilePeer, a_message_longer_than_the_game_sends_ends_the_session_at_once) {
    WaitingHost host;
    const std::uint16_t port = host.port();
    ASSERT_NE(port, 0);
    TestPeer peer;
    ASSERT_TRUE(peer.connect(port));
    std::string why;
    ASSERT_TRUE(peer.join(testing::source_tree_identity(), why)) << why;
    // A well-formed message goes first, so the session is already under way when the long one
    // arrives.
    peer.send(Inputs{1000, {}});
    // 3000 bytes is over the 2048 the host accepts, and the error line quotes both numbers.
    std::vector<std::uint8_t> long_message(3000, 0);
    long_message[0] = 5;  // an Inputs message, padded
    peer.send_bytes(long_message);
    const testing::ProgramRun run = host.finish();
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_EQ(run.err,
              "vornlisk: the other player sent a bad message: a message of 3000 bytes, more than 2048\n");
}

// A joiner of the test's own that joins and plays until the host leaves.
void join_and_play(TestPeer& peer) {
    // ASSERT_TRUE needs a function returning void, and when it fails it leaves just this one: the
    // caller goes on and still collects the host's run.
    std::string why;
    ASSERT_TRUE(peer.join(testing::source_tree_identity(), why)) << why;
    peer.play({}, 60'000);
}

TEST(HostilePeer, a_waiting_host_stays_joinable_under_a_flood_of_connects_that_never_follow_up) {
    WaitingHost host("wait 1000\n");
    const std::uint16_t port = host.port();
    ASSERT_NE(port, 0);
    testing::ConnectFlood flood(port);
    // These go out before the joiner is started, so it meets a host that is already busy with
    // unfinished connects.
    for (int i = 0; i < 200; ++i) flood.send_one();
    // The game's own joiner comes while the flood goes on, 50 a second.
    std::ofstream(host.folder() / "joiner.txt") << "wait 1000\n";
    // It shares the host's folder, so that its script, too, is found by its bare name.
    RunningProgram joiner({VORNLISK_BINARY, "--headless", "--script", "joiner.txt", "--join",
                           "127.0.0.1:" + std::to_string(port), "--drive-a", VORNLISK_SOURCE_DIR "/drive_a"},
                          host.folder().path());
    bool joined = false;
    // At most 1000 rounds of 20 ms, about 20 s. Each round waits for the joiner's message and then
    // sends one more connect, which keeps up the rate of 50 a second.
    for (int i = 0; i < 50 * 20 && !joined; ++i) {
        joined = joiner.wait_for_output("joined the game", std::chrono::milliseconds(20));
        flood.send_one();
    }
    // Finished before the check on joined, so that a failure can show what the joiner printed.
    const testing::ProgramRun joiner_run = joiner.finish();
    EXPECT_TRUE(joined) << describe(joiner_run);
    const testing::ProgramRun host_run = host.finish();
    EXPECT_EQ(host_run.exit_status, 0) << describe(host_run);
    // Connects that never follow up leave no line on stderr, unlike the strangers refused in the
    // last test.
    EXPECT_EQ(host_run.err, "");
}

TEST(HostilePeer, connections_that_take_every_place_are_let_go_within_seconds) {
    WaitingHost host("wait 1000\n");
    const std::uint16_t port = host.port();
    ASSERT_NE(port, 0);
    // The loop below sends as many connects as the flood has sockets, before the real joiner
    // tries.
    testing::ConnectFlood flood(port);
    while (flood.sent() < testing::ConnectFlood::sockets) flood.send_one();
    TestPeer peer;
    // ENet tries again and again; a place is free again within seconds.
    ASSERT_TRUE(peer.connect(port, 20'000));
    // Being connected is not enough: the place won back must also carry a whole session to a
    // normal end.
    join_and_play(peer);
    const testing::ProgramRun run = host.finish();
    EXPECT_EQ(run.exit_status, 0) << describe(run);
}

// Three joiners come one after another to the same host. The first two are turned away, and the
// third must still be able to join and play, which shows that a refusal does not end the waiting.
TEST(HostilePeer, a_stranger_gets_no_details_and_the_host_waits_on) {
    WaitingHost host("wait 1000\n");
    const std::uint16_t port = host.port();
    ASSERT_NE(port, 0);

    TestPeer other_version;
    ASSERT_TRUE(other_version.connect(port));
    // Just the version differs from a matching identity, so nothing else can be the cause of the
    // refusal.
    Identity identity = testing::source_tree_identity();
    identity.version = "0.0.1";
    // Sent by hand and not through join(), so that the answer can be compared byte for byte.
    other_version.send(Hello{net_protocol_version, identity});
    const std::optional<std::vector<std::uint8_t>> answer = other_version.receive_bytes(5000);
    ASSERT_TRUE(answer);
    // The host's protocol and version, and nothing else of it or its game.
    EXPECT_EQ(*answer, encode_message(Refusal{net_protocol_version, VORNLISK_VERSION}));
    // After the refusal there is no second message, and the host has closed the connection.
    EXPECT_FALSE(other_version.receive_bytes(5000));
    EXPECT_TRUE(other_version.left());

    TestPeer rude;
    ASSERT_TRUE(rude.connect(port));
    // 0xee is 238, the unknown kind named in the host's message below. This peer gets no answer at
    // all before it is dropped.
    rude.send_bytes({0xee});
    EXPECT_FALSE(rude.receive_bytes(5000));
    EXPECT_TRUE(rude.left());

    TestPeer player;
    ASSERT_TRUE(player.connect(port));
    join_and_play(player);
    const testing::ProgramRun run = host.finish();
    EXPECT_EQ(run.exit_status, 0) << describe(run);
    const std::string still = "; still waiting for the other player\n";
    const std::string& said = run.err;
    EXPECT_NE(said.find("could not join: the other player runs vornlisk 0.0.1"), std::string::npos) << said;
    EXPECT_NE(said.find("could not join: a bad message: a message of unknown kind 238" + still),
              std::string::npos)
        << said;
    // One line for each stranger turned away; the game with the third joiner adds none.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

}  // namespace
}  // namespace vornlisk
