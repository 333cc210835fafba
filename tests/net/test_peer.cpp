#include "net/test_peer.h"

#include <chrono>
#include <stdexcept>
#include <variant>

#include "host/net/drive_hash.h"
#include "host/net/handshake.h"

namespace vornlisk::testing {

namespace {

std::int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TestPeer::TestPeer() {
    if (enet_initialize() != 0) throw std::runtime_error("enet_initialize failed");
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host_ == nullptr) throw std::runtime_error("enet_host_create failed");
}

TestPeer::~TestPeer() {
    if (peer_ != nullptr) enet_peer_reset(peer_);
    enet_host_destroy(host_);
    enet_deinitialize();
}

bool TestPeer::connect(std::uint16_t port, int wait_ms) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (peer_ == nullptr) return false;
    const std::int64_t deadline = wall_ms() + wait_ms;
    while (wall_ms() < deadline) {
        ENetEvent event;
        const int got = enet_host_service(host_, &event, 10);
        if (got > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return true;
        if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
    enet_peer_reset(peer_);
    peer_ = nullptr;
    return false;
}

void TestPeer::send_bytes(const std::vector<std::uint8_t>& bytes) {
    if (peer_ == nullptr) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
}

std::optional<std::vector<std::uint8_t>> TestPeer::receive_bytes(int wait_ms) {
    const std::int64_t deadline = wall_ms() + wait_ms;
    do {
        if (peer_ == nullptr) return std::nullopt;
        ENetEvent event;
        if (enet_host_service(host_, &event, 1) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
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

std::optional<Message> TestPeer::receive(int wait_ms) {
    const std::optional<std::vector<std::uint8_t>> bytes = receive_bytes(wait_ms);
    if (!bytes) return std::nullopt;
    DecodedMessage decoded = decode_message(*bytes);
    if (!decoded.ok()) throw std::runtime_error("the host sent a bad message: " + decoded.error);
    return std::move(decoded.message);
}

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
        const std::uint64_t target = (host_second + 1) * 1000 + lead_ms;
        if (target > promised_ms) {
            Inputs inputs{target, {}};
            while (next_key < keys.size() && keys[next_key].at_ms <= target) {
                NetInput input = net_key(keys[next_key].key);
                input.at_ms = keys[next_key].at_ms;
                inputs.inputs.push_back(input);
                ++next_key;
            }
            send(inputs);
            promised_ms = target;
        }
        const std::optional<Message> message = receive(5);
        if (!message) continue;
        if (const StateHash* hash = std::get_if<StateHash>(&*message)) {
            // The host's own hash back: it cannot tell.
            send(*hash);
            host_second = hash->second;
        }
    }
}

Identity source_tree_identity() { return own_identity(drive_a_hash(VORNLISK_SOURCE_DIR "/drive_a")); }

}  // namespace vornlisk::testing
