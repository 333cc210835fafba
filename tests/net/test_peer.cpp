/*
 * Plays the joining side of a network game over real ENet on the loopback address, and floods a
 * host with connection attempts. A TestPeer is used in order: connect, then join for the
 * handshake, then play, which trades promised inputs for the host's state hashes. Sending and
 * receiving go through send_bytes and receive_bytes, and a null peer_ marks that there is no
 * connection. ConnectFlood catches one connect datagram in its constructor and repeats it from
 * many sockets.
 */
#include "net/test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <variant>

#include "host/net/drive_hash.h"
#include "host/net/handshake.h"

namespace vornlisk::testing {

namespace {

// A steady clock keeps the deadlines right when the system time is changed during a test.
std::int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TestPeer::TestPeer() {
    if (enet_initialize() != 0) throw std::runtime_error("enet_initialize failed");
    // A null address makes a host that only connects outward, here with one peer, one channel and
    // no bandwidth limit.
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host_ == nullptr) throw std::runtime_error("enet_host_create failed");
}

TestPeer::~TestPeer() {
    // A reset drops the connection without telling the other side, which has to notice by timeout.
    // It comes first because the peer lives inside host_.
    if (peer_ != nullptr) enet_peer_reset(peer_);
    enet_host_destroy(host_);
    enet_deinitialize();
}

bool TestPeer::connect(std::uint16_t port, int wait_ms) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    // This only queues the attempt; the enet_host_service calls below send it and bring in the
    // answer.
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (peer_ == nullptr) return false;
    const std::int64_t deadline = wall_ms() + wait_ms;
    while (wall_ms() < deadline) {
        ENetEvent event;
        const int got = enet_host_service(host_, &event, 10);
        if (got > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return true;
        if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
    // Giving up clears peer_ as well, so later sends do nothing and the destructor does not reset
    // it again.
    enet_peer_reset(peer_);
    peer_ = nullptr;
    return false;
}

void TestPeer::send_bytes(const std::vector<std::uint8_t>& bytes) {
    if (peer_ == nullptr) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes over the packet only when the send succeeds; otherwise it is still ours to free.
    if (enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
    // Sends at once; without the flush the packet would wait for the next enet_host_service call.
    enet_host_flush(host_);
}

std::optional<std::vector<std::uint8_t>> TestPeer::receive_bytes(int wait_ms) {
    const std::int64_t deadline = wall_ms() + wait_ms;
    do {
        if (peer_ == nullptr) return std::nullopt;
        ENetEvent event;
        // In a do-while loop, continue jumps to the deadline check. A wait of 0 thus still
        // services ENet once, and the loop cannot run on past its time.
        if (enet_host_service(host_, &event, 1) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            // ENet has already reset the peer when it reports a disconnect, so the pointer is
            // dropped here and not reset.
            peer_ = nullptr;
            left_ = true;
            return std::nullopt;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        std::vector<std::uint8_t> bytes(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        return bytes;
    } while (wall_ms() < deadline);
    return std::nullopt;
}

// An empty result means either a timeout or that the host left; left() tells them apart. Bytes
// that do not decode throw, so they cannot pass for silence.
std::optional<Message> TestPeer::receive(int wait_ms) {
    const std::optional<std::vector<std::uint8_t>> bytes = receive_bytes(wait_ms);
    if (!bytes) return std::nullopt;
    DecodedMessage decoded = decode_message(*bytes);
    if (!decoded.ok()) throw std::runtime_error("the host sent a bad message: " + decoded.error);
    return std::move(decoded.message);
}

// The host must answer Hello with Welcome before Ready is sent, and each answer may take up to 5
// seconds. On success why is left as it was.
std::optional<Start> TestPeer::join(const Identity& identity, std::string& why) {
    send(Hello{net_protocol_version, identity});
    const std::optional<Message> welcome = receive(5000);
    if (!welcome || !std::holds_alternative<Welcome>(*welcome)) {
        why = welcome ? "the host answered the greeting with no welcome" : "no welcome";
        return std::nullopt;
    }
    send(Ready{});
    const std::optional<Message> start = receive(5000);
    if (!start || !std::holds_alternative<Start>(*start)) {
        why = "no start";
        return std::nullopt;
    }
    return std::get<Start>(*start);
}

void TestPeer::play(const std::vector<TimedKey>& keys, int wall_limit_ms) {
    // Two virtual seconds ahead of the host's latest state hash: the host
    // never runs further ahead of us than it lets a hash wait.
    constexpr std::uint64_t lead_ms = 2000;
    std::uint64_t promised_ms = 0;
    std::uint64_t host_second = 0;
    std::size_t next_key = 0;
    const std::int64_t deadline = wall_ms() + wall_limit_ms;
    while (!left_ && wall_ms() < deadline) {
        // Before any hash the target is (0 + 1) * 1000 + 2000 = 3000 ms; the hash for second 1
        // moves it to 4000.
        const std::uint64_t target = (host_second + 1) * 1000 + lead_ms;
        if (target > promised_ms) {
            Inputs inputs{target, {}};
            // Keys must be sorted by time, since the first one past the target stops the loop.
            // With a target of 3000, a key at 2500 goes out now and one at 3500 waits for the next
            // promise. A key never goes out later than the promise covering its time.
            while (next_key < keys.size() && keys[next_key].at_ms <= target) {
                NetInput input = net_key(keys[next_key].key);
                input.at_ms = keys[next_key].at_ms;
                inputs.inputs.push_back(input);
                ++next_key;
            }
            send(inputs);
            promised_ms = target;
        }
        // The short wait also keeps ENet serviced, and a disconnect seen here sets left_, which
        // ends the loop.
        const std::optional<Message> message = receive(5);
        if (!message) continue;
        if (const StateHash* hash = std::get_if<StateHash>(&*message)) {
            // The host's own hash back: it cannot tell.
            send(*hash);
            host_second = hash->second;
        }
    }
}

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int udp_socket() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    return fd;
}

}  // namespace

ConnectFlood::ConnectFlood(std::uint16_t port) : port_(port) {
    // ENet connects to a plain socket, which keeps the datagram.
    const int catcher = udp_socket();
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    // Binding to port 0 lets the system pick a free port, and getsockname then writes the chosen
    // one into address.
    if (bind(catcher, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(catcher, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(catcher);
        throw std::runtime_error("cannot bind a UDP socket");
    }
    {
        if (enet_initialize() != 0) throw std::runtime_error("enet_initialize failed");
        ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress target{};
        enet_address_set_host_ip(&target, "127.0.0.1");
        // ENet takes the port in host byte order, while sockaddr_in holds it in network order.
        target.port = ntohs(address.sin_port);
        enet_host_connect(client, &target, 1, 0);
        enet_host_flush(client);
        std::uint8_t bytes[1500];
        // This blocks until a datagram arrives, so the flush above has to come first.
        const ssize_t got = recv(catcher, bytes, sizeof bytes, 0);
        enet_host_destroy(client);
        enet_deinitialize();
        if (got <= 0) throw std::runtime_error("no CONNECT datagram caught");
        datagram_.assign(bytes, bytes + got);
    }
    close(catcher);
    // These stay unbound; the system gives each its own source port at its first send, which makes
    // each look like a different sender. The process must be allowed 600 open descriptors at once.
    for (std::size_t i = 0; i < sockets; ++i) sockets_.push_back(udp_socket());
}

ConnectFlood::~ConnectFlood() {
    for (const int fd : sockets_) close(fd);
}

void ConnectFlood::send_one() {
    const sockaddr_in target = loopback(port_);
    // The sockets take turns: sends 0 to 599 use each one once, and send 600 starts again at the
    // first.
    const int fd = sockets_[sent_ % sockets_.size()];
    sendto(fd, datagram_.data(), datagram_.size(), 0, reinterpret_cast<const sockaddr*>(&target),
           sizeof target);
    ++sent_;
}

// VORNLISK_SOURCE_DIR has to be defined as a string literal, because it is joined to the folder
// name at compile time.
Identity source_tree_identity() { return own_identity(drive_a_hash(VORNLISK_SOURCE_DIR "/drive_a")); }

}  // namespace vornlisk::testing
