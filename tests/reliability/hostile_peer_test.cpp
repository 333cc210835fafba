// A waiting vornlisk --host against a joiner of the test's own, which sends
// what a modified game could: keys of the other mage, keys that end the
// game, a message longer than any the game sends.
#include <gtest/gtest.h>

#include <fstream>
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
constexpr std::chrono::seconds wait_for_host{10};

// A host on a free port of the loopback, started with host_script.
class WaitingHost {
public:
    explicit WaitingHost(const TempFolder& folder) : program_(command(folder), folder.path()) {}

    // The port it says it waits on, or 0.
    std::uint16_t port() {
        const std::string said = "waiting for the other player on port ";
        if (!program_.wait_for_output(said, wait_for_host)) return 0;
        if (!program_.wait_for_output(" (", wait_for_host)) return 0;
        const std::size_t at = program_.out().find(said) + said.size();
        return static_cast<std::uint16_t>(std::stoi(program_.out().substr(at)));
    }
    testing::ProgramRun finish() { return program_.finish(); }

private:
    static std::vector<std::string> command(const TempFolder& folder) {
        std::ofstream(folder / "host.txt") << host_script;
        return {VORNLISK_BINARY, "--headless",  "--script",  "host.txt",
                "--host",        "127.0.0.1:0", "--drive-a", VORNLISK_SOURCE_DIR "/drive_a"};
    }
    RunningProgram program_;
};

TEST(HostilePeer, the_host_holds_the_joiner_to_the_rules_for_its_keys) {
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
    const Case cases[] = {
        {"BRYX's own keys in the duel", {{25000, eight}, {26000, five}, {27000, minus}}, 0, ""},
        {"KALDREN's Up in the duel", {{25000, up}}, 1, not_its_mage},
        {"a key of no mage's in the duel", {{25000, q}}, 1, not_its_mage},
        {"Escape in the menu", {{5000, escape}}, 1, ends_the_game},
        {"Ctrl+C in the duel", {{25000, ctrl_c}}, 1, ends_the_game},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        WaitingHost host(folder);
        const std::uint16_t port = host.port();
        ASSERT_NE(port, 0) << c.name;
        TestPeer peer;
        ASSERT_TRUE(peer.connect(port)) << c.name;
        std::string why;
        ASSERT_TRUE(peer.join(testing::source_tree_identity(), why)) << c.name << ": " << why;
        peer.play(c.keys, 60'000);
        const testing::ProgramRun run = host.finish();
        EXPECT_EQ(run.exit_status, c.exit_status) << c.name << ": " << describe(run);
        EXPECT_EQ(run.err, c.said) << c.name;
    }
}

TEST(HostilePeer, a_message_longer_than_the_game_sends_ends_the_session_at_once) {
    TempFolder folder;
    WaitingHost host(folder);
    const std::uint16_t port = host.port();
    ASSERT_NE(port, 0);
    TestPeer peer;
    ASSERT_TRUE(peer.connect(port));
    std::string why;
    ASSERT_TRUE(peer.join(testing::source_tree_identity(), why)) << why;
    peer.send(Inputs{1000, {}});
    std::vector<std::uint8_t> long_message(3000, 0);
    long_message[0] = 5;  // an Inputs message, padded
    peer.send_bytes(long_message);
    const testing::ProgramRun run = host.finish();
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_EQ(run.err,
              "vornlisk: the other player sent a bad message: a message of 3000 bytes, more than 2048\n");
}

}  // namespace
}  // namespace vornlisk
