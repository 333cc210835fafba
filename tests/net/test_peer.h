#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/net/net_messages.h"

namespace vornlisk::testing {

// The other side of a network game as a test plays it: an ENet client of
// the test's own that sends whatever bytes the test gives it, to a vornlisk
// --host on this machine's loopback.
class TestPeer {
public:
    TestPeer();
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // Connects to 127.0.0.1:port; false if ENet gets no answer in time.
    bool connect(std::uint16_t port, int wait_ms = 5000);
    void send_bytes(const std::vector<std::uint8_t>& bytes);
    void send(const Message& message) { send_bytes(encode_message(message)); }
    // The next packet's bytes, waiting up to wait_ms; nothing when none
    // came or the host left (then left() is true).
    std::optional<std::vector<std::uint8_t>> receive_bytes(int wait_ms);
    std::optional<Message> receive(int wait_ms);
    bool left() const { return left_; }

    // The joiner's handshake with this identity; the host's Start, or
    // nothing (and what came instead in why).
    std::optional<Start> join(const Identity& identity, std::string& why);

    // Plays the joiner after the handshake: promises its input a little
    // ahead of the host's clock, sends keys at their times and each of the
    // host's state hashes back, until the host leaves or wall_limit_ms has
    // passed.
    struct TimedKey {
        std::uint64_t at_ms;
        KeyPress key;
    };
    void play(const std::vector<TimedKey>& keys, int wall_limit_ms);

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool left_ = false;
};

// Half-open connections to a waiting host: one ENet CONNECT datagram, as
// ENet sends it, caught on a plain UDP socket, then sent again as it is
// from sockets of its own, each a connection from another address that
// never follows up (as one with a forged sender would not).
class ConnectFlood {
public:
    explicit ConnectFlood(std::uint16_t port);
    ~ConnectFlood();
    ConnectFlood(const ConnectFlood&) = delete;
    ConnectFlood& operator=(const ConnectFlood&) = delete;
    // The datagram once more, from the next of `sockets` sockets in turn.
    void send_one();
    std::size_t sent() const { return sent_; }

    static constexpr std::size_t sockets = 600;

private:
    std::uint16_t port_;
    std::vector<std::uint8_t> datagram_;
    std::vector<int> sockets_;
    std::size_t sent_ = 0;
};

// The identity of this build on the bundled drive A: folder of the source
// tree, which a host started with --drive-a on that folder has too.
Identity source_tree_identity();

}  // namespace vornlisk::testing
