#include "host/net/enet_session.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/common/wall_pacer.h"
#include "host/net/handshake.h"
#include "host/net/lockstep.h"

namespace vornlisk {

namespace {

constexpr int handshake_wait_ms = 5000;
// How long one look at the network waits before the waiting side is asked
// whether to go on.
constexpr int waiting_slice_ms = 10;
constexpr int close_wait_ms = 1000;
// The longest message ENet takes in, and so what one peer's half-received
// messages may hold (ENet keeps at most twice this waiting).
constexpr std::size_t enet_packet_limit = 32 * max_packet_bytes;
constexpr int usage = 2;
constexpr int failure = 1;

std::int64_t wall_ms() { return wall_clock_ns() / 1'000'000; }

// ENet for as long as any connection lives.
struct EnetLibrary {
    bool ready = enet_initialize() == 0;
    ~EnetLibrary() {
        if (ready) enet_deinitialize();
    }
};

std::shared_ptr<EnetLibrary> enet_library() {
    static std::weak_ptr<EnetLibrary> shared;
    std::shared_ptr<EnetLibrary> library = shared.lock();
    if (!library) shared = library = std::make_shared<EnetLibrary>();
    return library;
}

void send_to(ENetHost* host, ENetPeer* peer, const Message& message) {
    const std::vector<std::uint8_t> bytes = encode_message(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host);
}

std::string address_text(const ENetAddress& address) {
    char name[64] = "";
    enet_address_get_host_ip(&address, name, sizeof name);
    return std::string(name) + ":" + std::to_string(address.port);
}

class EnetLink : public NetLink {
public:
    EnetLink(std::shared_ptr<EnetLibrary> library, ENetHost* host)
        : library_(std::move(library)), host_(host) {
        // ENet takes in messages far longer than ours, so that one longer
        // than the game sends reaches the decoder, which ends the session
        // naming it; ENet itself would drop it without a word, and the
        // session would end only when silence did.
        host_->maximumPacketSize = enet_packet_limit;
        host_->maximumWaitingData = 2 * enet_packet_limit;
    }
    ~EnetLink() override {
        if (peer_ != nullptr) enet_peer_reset(peer_);
        enet_host_destroy(host_);
    }
    EnetLink(const EnetLink&) = delete;
    EnetLink& operator=(const EnetLink&) = delete;

    ENetHost* host() { return host_; }
    void connected(ENetPeer* peer) {
        peer_ = peer;
        // ENet gives up on a peer that acknowledges nothing for 5 s.
        enet_peer_timeout(peer_, ENET_PEER_TIMEOUT_LIMIT, Lockstep::silence_limit_ms,
                          Lockstep::silence_limit_ms);
    }

    void send(const Message& message) override {
        if (peer_ != nullptr) send_to(host_, peer_, message);
    }

    Event receive(int wait_ms) override {
        Event result;
        if (peer_ == nullptr) {
            result.kind = Event::Kind::Closed;
            return result;
        }
        ENetEvent event;
        // A failed send (a packet a firewall here dropped) is no ending:
        // ENet sends it again, and silence ends the session in 5 s.
        const int got = enet_host_service(host_, &event, static_cast<enet_uint32>(wait_ms));
        if (got <= 0) return result;
        if (event.peer != peer_) {
            // No one but the player is let in (see from_the_player_only).
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_CONNECT) enet_peer_reset(event.peer);
            return result;
        }
        switch (event.type) {
            case ENET_EVENT_TYPE_RECEIVE: {
                DecodedMessage decoded = decode_message({event.packet->data, event.packet->dataLength});
                enet_packet_destroy(event.packet);
                if (decoded.ok()) {
                    result.kind = Event::Kind::Received;
                    result.message = std::move(decoded.message);
                } else {
                    result.kind = Event::Kind::Fault;
                    result.text = decoded.error;
                }
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                peer_ = nullptr;
                result.kind = Event::Kind::Closed;
                break;
            default:
                break;
        }
        return result;
    }

    int round_trip_ms() const override { return peer_ ? static_cast<int>(peer_->roundTripTime) : 0; }
    int round_trip_variance_ms() const override {
        return peer_ ? static_cast<int>(peer_->roundTripTimeVariance) : 0;
    }

    void close_now() override {
        if (peer_ != nullptr) enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
        peer_ = nullptr;
    }

    void close() override {
        if (peer_ == nullptr) return;
        enet_peer_disconnect_later(peer_, 0);
        const std::int64_t deadline = wall_ms() + close_wait_ms;
        ENetEvent event;
        while (peer_ != nullptr && wall_ms() < deadline) {
            const int got = enet_host_service(host_, &event, 10);
            if (got < 0) break;
            if (got == 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) peer_ = nullptr;
        }
        if (peer_ != nullptr) enet_peer_reset(peer_);
        peer_ = nullptr;
    }

private:
    std::shared_ptr<EnetLibrary> library_;
    ENetHost* host_;
    ENetPeer* peer_ = nullptr;
};

// Once the game is on, datagrams from anyone but the player are dropped
// unread: a third machine gets no answer and never reaches the game.
int from_the_player_only(ENetHost* host, ENetEvent*) {
    for (const ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer)
        if (peer->state != ENET_PEER_STATE_DISCONNECTED && peer->address.host == host->receivedAddress.host &&
            peer->address.port == host->receivedAddress.port)
            return 0;
    return 1;
}

// The connections to a waiting host, until one is its player. ENet gives
// each a peer slot as soon as its first datagram arrives (one CONNECT,
// whose sender may be forged); a slot that anyone but the player holds for
// longer than greeting_limit_ms is freed, so that half-open, silent or slow
// connections cannot keep the player out. The first to greet with the same
// program and drive A: files and say Ready is the player.
class WaitingRoom {
public:
    // How many connections may be under way at once: a CONNECT every 10 ms
    // leaves room for the player.
    static constexpr std::size_t slots = 512;
    // How long a connection may take from its first datagram to Ready.
    static constexpr std::int64_t greeting_limit_ms = 3000;

    WaitingRoom(ENetHost* host, const Welcome& game, Waiting& waiting)
        : host_(host), game_(game), waiting_(waiting), slots_(host->peerCount) {}

    // Waits for the player (welcome_sent_ms: when it was sent the Welcome),
    // or gives nothing once waiting says not to go on.
    ENetPeer* wait(std::int64_t& welcome_sent_ms) {
        while (waiting_.go_on()) {
            ENetEvent event;
            const int got = enet_host_service(host_, &event, waiting_slice_ms);
            if (got < 0) std::this_thread::sleep_for(std::chrono::milliseconds(waiting_slice_ms));
            if (got > 0 && event.type == ENET_EVENT_TYPE_CONNECT) track(event.peer).stage = Stage::Greeting;
            if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) slot_of(event.peer) = Slot{};
            if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                const bool ready = take(event.peer, {event.packet->data, event.packet->dataLength});
                enet_packet_destroy(event.packet);
                if (ready) {
                    welcome_sent_ms = slot_of(event.peer).welcome_sent_ms;
                    let_in_only(event.peer);
                    return event.peer;
                }
            }
            free_stale_slots();
        }
        return nullptr;
    }

private:
    enum class Stage { Connecting, Greeting, Welcomed, Leaving };
    struct Slot {
        bool held = false;
        enet_uint32 connect_id = 0;
        std::int64_t since_ms = 0;
        Stage stage = Stage::Connecting;
        std::int64_t welcome_sent_ms = 0;
    };

    Slot& slot_of(const ENetPeer* peer) { return slots_[static_cast<std::size_t>(peer - host_->peers)]; }

    // The slot of the connection that holds peer now, its clock started
    // when it was first seen.
    Slot& track(const ENetPeer* peer) {
        Slot& slot = slot_of(peer);
        if (!slot.held || slot.connect_id != peer->connectID) {
            slot = Slot{};
            slot.held = true;
            slot.connect_id = peer->connectID;
            slot.since_ms = wall_ms();
        }
        return slot;
    }

    // A message from a connection; true when it made the connection the player.
    bool take(ENetPeer* peer, std::span<const std::uint8_t> bytes) {
        Slot& slot = track(peer);
        const DecodedMessage decoded = decode_message(bytes);
        const std::string fault =
            decoded.ok() ? "not the greeting expected" : "a bad message: " + decoded.error;
        if (slot.stage == Stage::Greeting) {
            const Hello* hello = decoded.ok() ? std::get_if<Hello>(&decoded.message) : nullptr;
            if (hello == nullptr) return turn_away(peer, fault);
            const std::string difference =
                identity_difference(game_.identity, hello->protocol, hello->identity);
            if (!same_version(game_.identity, hello->protocol, hello->identity.version)) {
                send_to(host_, peer, refusal_of(game_.identity));
                return turn_away(peer, difference);
            }
            send_to(host_, peer, game_);
            slot.welcome_sent_ms = wall_ms();
            if (!difference.empty()) return turn_away(peer, difference);
            slot.stage = Stage::Welcomed;
            return false;
        }
        if (slot.stage == Stage::Welcomed) {
            if (decoded.ok() && std::holds_alternative<Ready>(decoded.message)) return true;
            return turn_away(peer, fault);
        }
        return false;  // nothing more is read from a connection turned away
    }

    // One line, and the connection ends once what was sent to it is through.
    bool turn_away(ENetPeer* peer, const std::string& why) {
        tell_player(address_text(peer->address) + " could not join: " + why +
                    "; still waiting for the other player");
        enet_peer_disconnect_later(peer, 0);
        slot_of(peer).stage = Stage::Leaving;
        return false;
    }

    void free_stale_slots() {
        const std::int64_t now = wall_ms();
        for (ENetPeer* peer = host_->peers; peer < host_->peers + host_->peerCount; ++peer) {
            if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
                slot_of(peer) = Slot{};
                continue;
            }
            if (now - track(peer).since_ms <= greeting_limit_ms) continue;
            enet_peer_reset(peer);
            slot_of(peer) = Slot{};
        }
    }

    void let_in_only(const ENetPeer* player) {
        for (ENetPeer* peer = host_->peers; peer < host_->peers + host_->peerCount; ++peer)
            if (peer != player && peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_reset(peer);
        host_->intercept = from_the_player_only;
        // ENet goes through every slot at each service; the game has no use
        // for those past the player's (all free now), which would cost a
        // free-running headless game a quarter of its pace.
        host_->peerCount = static_cast<std::size_t>(player - host_->peers) + 1;
    }

    ENetHost* host_;
    const Welcome& game_;
    Waiting& waiting_;
    std::vector<Slot> slots_;
};

}  // namespace

NetSession host_session(const NetEndpoint& where, const Welcome& game, std::optional<int> fixed_delay_ms,
                        Waiting& waiting) {
    NetSession session;
    session.game = game;
    session.side = NetSide::Host;
    std::shared_ptr<EnetLibrary> library = enet_library();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = where.port;
    if (!library->ready ||
        (!where.address.empty() && enet_address_set_host(&address, where.address.c_str()) != 0)) {
        tell_player("cannot listen on " + where.address + ": no such address");
        session.exit_status = usage;
        return session;
    }
    ENetHost* host = enet_host_create(&address, WaitingRoom::slots, 1, 0, 0);
    if (host == nullptr) {
        tell_player("cannot listen on port " + std::to_string(where.port) +
                    " (in use, or not this machine's address)");
        session.exit_status = usage;
        return session;
    }
    auto link = std::make_unique<EnetLink>(library, host);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    const std::string waiting_line = "waiting for the other player on port " + std::to_string(bound.port) +
                                     " (" + (where.address.empty() ? "all addresses" : where.address) + ")";
    std::printf("vornlisk: %s\n", waiting_line.c_str());
    std::fflush(stdout);
    waiting.show(waiting_line);
    std::int64_t welcome_sent_ms = 0;
    ENetPeer* player = WaitingRoom(host, game, waiting).wait(welcome_sent_ms);
    if (player == nullptr) {
        gave_up_waiting(session);
        return session;
    }
    link->connected(player);
    const std::string joiner = address_text(player->address);
    const int round_trip_ms = static_cast<int>(wall_ms() - welcome_sent_ms);
    start_the_game(*link, round_trip_ms, fixed_delay_ms, session);
    std::printf("vornlisk: %s joined (round trip %d ms, input delay %d ms%s)\n", joiner.c_str(),
                round_trip_ms, session.input_delay_ms, session.adapt_delay ? "" : ", fixed");
    std::fflush(stdout);
    session.link = std::move(link);
    return session;
}

NetSession join_session(const NetEndpoint& where, const Identity& identity, Waiting& waiting) {
    NetSession session;
    std::shared_ptr<EnetLibrary> library = enet_library();
    ENetAddress address{};
    address.port = where.port;
    if (!library->ready || enet_address_set_host(&address, where.address.c_str()) != 0) {
        tell_player("cannot find " + where.address);
        session.exit_status = usage;
        return session;
    }
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host == nullptr) {
        tell_player("cannot open a network connection");
        session.exit_status = failure;
        return session;
    }
    auto link = std::make_unique<EnetLink>(library, host);
    ENetPeer* peer = enet_host_connect(host, &address, 1, 0);
    const std::string game_at = where.address + ":" + std::to_string(where.port);
    waiting.show("joining the game at " + game_at);
    const std::int64_t deadline = wall_ms() + handshake_wait_ms;
    bool connected = false;
    while (peer != nullptr && !connected && wall_ms() < deadline) {
        if (!waiting.go_on()) {
            enet_peer_reset(peer);
            gave_up_waiting(session);
            return session;
        }
        ENetEvent event;
        const int got = enet_host_service(host, &event, waiting_slice_ms);
        if (got > 0 && event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
    if (!connected) {
        if (peer != nullptr) enet_peer_reset(peer);
        tell_player("no game at " + game_at + " (no answer in 5 s)");
        session.exit_status = failure;
        return session;
    }
    link->connected(peer);
    if (!greet_host(*link, identity, waiting, session)) return session;
    std::printf("vornlisk: joined the game at %s:%u (input delay %d ms)\n", where.address.c_str(),
                unsigned{where.port}, session.input_delay_ms);
    std::fflush(stdout);
    session.link = std::move(link);
    return session;
}

}  // namespace vornlisk
