#include "host/net/enet_session.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

void say(const std::string& line) { std::fprintf(stderr, "vornlisk: %s\n", line.c_str()); }

// The player gave up waiting: one line, no game, exit status 0.
void give_up(NetSession& session) {
    std::printf("vornlisk: stopped waiting for the other player\n");
    std::fflush(stdout);
    session.exit_status = 0;
}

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
        if (peer_ == nullptr) return;
        const std::vector<std::uint8_t> bytes = encode_message(message);
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet != nullptr && enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
        enet_host_flush(host_);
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

// The next message, waiting up to handshake_wait_ms; says why there is none.
std::optional<Message> next_message(NetLink& link, NetSession& session, Waiting& waiting) {
    const std::int64_t deadline = wall_ms() + handshake_wait_ms;
    while (wall_ms() < deadline) {
        if (!waiting.go_on()) {
            link.close_now();
            give_up(session);
            return std::nullopt;
        }
        NetLink::Event event = link.receive(waiting_slice_ms);
        switch (event.kind) {
            case NetLink::Event::Kind::Nothing:
                continue;
            case NetLink::Event::Kind::Received:
                return std::move(event.message);
            case NetLink::Event::Kind::Closed:
                say("the other player left");
                session.exit_status = failure;
                return std::nullopt;
            case NetLink::Event::Kind::Fault:
                say("the other player sent a bad message: " + event.text);
                session.exit_status = failure;
                return std::nullopt;
        }
    }
    say("the other player said nothing for 5 s");
    session.exit_status = failure;
    return std::nullopt;
}

template <typename Wanted>
std::optional<Wanted> expect(NetLink& link, NetSession& session, Waiting& waiting) {
    std::optional<Message> message = next_message(link, session, waiting);
    if (!message) return std::nullopt;
    if (const Wanted* wanted = std::get_if<Wanted>(&*message)) return *wanted;
    say("the other player sent a bad message: not the greeting expected");
    session.exit_status = failure;
    return std::nullopt;
}

std::string address_text(const ENetAddress& address) {
    char name[64] = "";
    enet_address_get_host_ip(&address, name, sizeof name);
    return std::string(name) + ":" + std::to_string(address.port);
}

}  // namespace

NetSession host_session(const NetEndpoint& where, const Welcome& game, std::optional<int> fixed_delay_ms,
                        Waiting& waiting) {
    NetSession session;
    session.game = game;
    std::shared_ptr<EnetLibrary> library = enet_library();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = where.port;
    if (!library->ready ||
        (!where.address.empty() && enet_address_set_host(&address, where.address.c_str()) != 0)) {
        say("cannot listen on " + where.address + ": no such address");
        session.exit_status = usage;
        return session;
    }
    // One peer: once the other player is there, no one else gets in.
    ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
    if (host == nullptr) {
        say("cannot listen on port " + std::to_string(where.port) +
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
    std::string joiner;
    for (;;) {
        if (!waiting.go_on()) {
            give_up(session);
            return session;
        }
        ENetEvent event;
        if (enet_host_service(host, &event, waiting_slice_ms) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            link->connected(event.peer);
            joiner = address_text(event.peer->address);
            break;
        }
    }
    const std::optional<Hello> hello = expect<Hello>(*link, session, waiting);
    if (!hello) return session;
    Welcome welcome = game;
    link->send(welcome);
    const std::int64_t welcome_sent_ms = wall_ms();
    if (const std::string difference = identity_difference(game.identity, hello->protocol, hello->identity);
        !difference.empty()) {
        say(difference);
        link->close();
        session.exit_status = usage;
        return session;
    }
    if (!expect<Ready>(*link, session, waiting)) return session;
    const int round_trip_ms = static_cast<int>(wall_ms() - welcome_sent_ms);
    session.adapt_delay = !fixed_delay_ms;
    session.input_delay_ms = fixed_delay_ms ? *fixed_delay_ms : input_delay_for_round_trip(round_trip_ms, 0);
    link->send(Start{static_cast<std::uint16_t>(session.input_delay_ms)});
    std::printf("vornlisk: %s joined (round trip %d ms, input delay %d ms%s)\n", joiner.c_str(),
                round_trip_ms, session.input_delay_ms, session.adapt_delay ? "" : ", fixed");
    std::fflush(stdout);
    // The joiner starts when Start arrives: half a round trip from now.
    std::this_thread::sleep_for(std::chrono::milliseconds(round_trip_ms / 2));
    session.link = std::move(link);
    return session;
}

NetSession join_session(const NetEndpoint& where, const Identity& identity, Waiting& waiting) {
    NetSession session;
    std::shared_ptr<EnetLibrary> library = enet_library();
    ENetAddress address{};
    address.port = where.port;
    if (!library->ready || enet_address_set_host(&address, where.address.c_str()) != 0) {
        say("cannot find " + where.address);
        session.exit_status = usage;
        return session;
    }
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host == nullptr) {
        say("cannot open a network connection");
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
            give_up(session);
            return session;
        }
        ENetEvent event;
        const int got = enet_host_service(host, &event, waiting_slice_ms);
        if (got > 0 && event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }
    if (!connected) {
        if (peer != nullptr) enet_peer_reset(peer);
        say("no game at " + game_at + " (no answer in 5 s)");
        session.exit_status = failure;
        return session;
    }
    link->connected(peer);
    link->send(Hello{net_protocol_version, identity});
    const std::optional<Welcome> welcome = expect<Welcome>(*link, session, waiting);
    if (!welcome) return session;
    if (const std::string difference = identity_difference(identity, welcome->protocol, welcome->identity);
        !difference.empty()) {
        say(difference);
        link->close();
        session.exit_status = usage;
        return session;
    }
    link->send(Ready{});
    const std::optional<Start> start = expect<Start>(*link, session, waiting);
    if (!start) return session;
    session.game = *welcome;
    session.input_delay_ms = start->input_delay_ms;
    std::printf("vornlisk: joined the game at %s:%u (input delay %d ms)\n", where.address.c_str(),
                unsigned{where.port}, session.input_delay_ms);
    std::fflush(stdout);
    session.link = std::move(link);
    return session;
}

}  // namespace vornlisk
