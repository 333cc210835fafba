/*
 * Runs the greeting that comes before a game, one function for each side of the link. Messages
 * cross in a fixed order: Hello, then Welcome or Refusal, then Ready, then Start. Each side reads
 * through next_message, which turns silence, a closed link, a bad message or a player giving up
 * into an empty result, with the line said and the exit status set. Callers therefore just return
 * when they get nothing. Both sides judge the other's identity with identity_difference, and
 * start_the_game settles the delay and lines up the two starts.
 */
#include "host/net/handshake.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "build_commit.h"
#include "host/common/wall_pacer.h"
#include "host/net/lockstep.h"

namespace vornlisk {

namespace {

// The limit for each awaited message, not for the whole greeting. The text "for 5 s" in
// next_message spells it out, so the two change together.
constexpr int handshake_wait_ms = 5000;
// How long one look at the network waits before the waiting side is asked
// whether to go on.
constexpr int waiting_slice_ms = 10;
// Exit statuses: usage when the two sides can't play together, failure when the link or the other
// player let the greeting down.
constexpr int usage = 2;
constexpr int failure = 1;

std::int64_t wall_ms() { return wall_clock_ns() / 1'000'000; }

// Version 1.2 with commit abc gives "vornlisk 1.2 (abc)"; without a commit the brackets go too.
std::string describe(const Identity& identity) {
    return "vornlisk " + identity.version + (identity.commit.empty() ? "" : " (" + identity.commit + ")");
}

// The next message, waiting up to handshake_wait_ms; says why there is none.
std::optional<Message> next_message(NetLink& link, NetSession& session, Waiting& waiting) {
    // Set once, so empty looks at the network don't prolong the wait.
    const std::int64_t deadline = wall_ms() + handshake_wait_ms;
    while (wall_ms() < deadline) {
        if (!waiting.go_on()) {
            link.close_now();
            gave_up_waiting(session);
            return std::nullopt;
        }
        NetLink::Event event = link.receive(waiting_slice_ms);
        switch (event.kind) {
            case NetLink::Event::Kind::Nothing:
                continue;
            case NetLink::Event::Kind::Received:
                return std::move(event.message);
            case NetLink::Event::Kind::Closed:
                tell_player(event.text.empty() ? "the other player left" : event.text);
                session.exit_status = failure;
                return std::nullopt;
            case NetLink::Event::Kind::Fault:
                tell_player("the other player sent a bad message: " + event.text);
                session.exit_status = failure;
                return std::nullopt;
        }
    }
    tell_player("the other player said nothing for 5 s");
    session.exit_status = failure;
    return std::nullopt;
}

// The message if it is the one wanted; says so if it is another.
template <typename Wanted>
std::optional<Wanted> wanted(const std::optional<Message>& message, NetSession& session) {
    // next_message has already told the player why and set the status; a second line here would
    // only confuse.
    if (!message) return std::nullopt;
    if (const Wanted* wanted = std::get_if<Wanted>(&*message)) return *wanted;
    tell_player("the other player sent a bad message: not the greeting expected");
    session.exit_status = failure;
    return std::nullopt;
}

template <typename Wanted>
std::optional<Wanted> expect(NetLink& link, NetSession& session, Waiting& waiting) {
    return wanted<Wanted>(next_message(link, session, waiting), session);
}

// No game: the line said, the link closed once what was sent is through.
std::optional<int> refused(NetLink& link, NetSession& session, const std::string& why) {
    // Whatever the other side needs to know must be sent before this call, as the link closes
    // here. The result is empty, so callers can return it directly.
    tell_player(why);
    link.close();
    session.exit_status = usage;
    return std::nullopt;
}

}  // namespace

Identity own_identity(std::uint64_t drive_hash) {
    return Identity{VORNLISK_VERSION, VORNLISK_COMMIT, drive_hash};
}

// Leaves out commit and drive hash: two sides can pass this and still differ in
// identity_difference.
bool same_version(const Identity& here, std::uint16_t protocol_there, const std::string& version_there) {
    return protocol_there == net_protocol_version && version_there == here.version;
}

Refusal refusal_of(const Identity& here) { return Refusal{net_protocol_version, here.version}; }

std::string refusal_text(const Identity& here, const Refusal& refusal) {
    // Protocol and version agree, so the refusal gives no reason that could be named. Otherwise
    // the commit is left empty and our own drive hash is filled in, so that only protocol or
    // version can show up as the difference.
    if (same_version(here, refusal.protocol, refusal.version)) return "the other player refused the game";
    return identity_difference(here, refusal.protocol, Identity{refusal.version, {}, here.drive_hash});
}

std::string identity_difference(const Identity& here, std::uint16_t protocol_there, const Identity& there) {
    // A build that does not know its commit is taken at its version's word.
    const bool commits_differ = !here.commit.empty() && !there.commit.empty() && here.commit != there.commit;
    // The program is compared before the drive, so when both differ the player hears about the
    // program first.
    if (protocol_there != net_protocol_version || here.version != there.version || commits_differ)
        return "the other player runs " + describe(there) + ", this is " + describe(here) +
               ": both need the same program";
    if (here.drive_hash != there.drive_hash)
        return "the other player's drive A: files differ from these: both need the same sprites";
    return {};
}

void tell_player(const std::string& line) { std::fprintf(stderr, "vornlisk: %s\n", line.c_str()); }

void gave_up_waiting(NetSession& session) {
    std::printf("vornlisk: stopped waiting for the other player\n");
    // Flushed so that the line shows at once even when stdout is buffered.
    std::fflush(stdout);
    session.exit_status = 0;
}

void start_the_game(NetLink& link, int round_trip_ms, std::optional<int> fixed_delay_ms,
                    NetSession& session) {
    // Only a delay taken from the round trip may change during the game; Lockstep on the host
    // reads this flag.
    session.adapt_delay = !fixed_delay_ms;
    // A round trip of 80 ms counts as 40 ms one way, to which Lockstep's send interval and 2 ms
    // are added before clamping. No variance is known yet, hence the 0. The sleep below is then 40
    // ms too.
    session.input_delay_ms = fixed_delay_ms ? *fixed_delay_ms : input_delay_for_round_trip(round_trip_ms, 0);
    link.send(Start{static_cast<std::uint16_t>(session.input_delay_ms)});
    // The joiner starts when Start arrives: half a round trip from now.
    std::this_thread::sleep_for(std::chrono::milliseconds(round_trip_ms / 2));
}

std::optional<int> greet_joiner(NetLink& link, const Welcome& game, std::optional<int> fixed_delay_ms,
                                Waiting& waiting, NetSession& session) {
    session.side = NetSide::Host;
    session.game = game;
    const std::optional<Hello> hello = expect<Hello>(link, session, waiting);
    if (!hello) return std::nullopt;
    // Worked out before the version check because both refusals below use it.
    const std::string difference = identity_difference(game.identity, hello->protocol, hello->identity);
    // Another program learns nothing of this one but its version.
    if (!same_version(game.identity, hello->protocol, hello->identity.version)) {
        link.send(refusal_of(game.identity));
        return refused(link, session, difference);
    }
    // Sent even when commit or drive differ, so that the joiner finds the difference itself and
    // can tell its own player.
    link.send(game);
    const std::int64_t welcome_sent_ms = wall_ms();
    if (!difference.empty()) return refused(link, session, difference);
    if (!expect<Ready>(link, session, waiting)) return std::nullopt;
    // From Welcome sent to Ready received, so it includes the time the joiner took to check the
    // Welcome.
    const int round_trip_ms = static_cast<int>(wall_ms() - welcome_sent_ms);
    start_the_game(link, round_trip_ms, fixed_delay_ms, session);
    return round_trip_ms;
}

std::optional<int> greet_host(NetLink& link, const Identity& identity, Waiting& waiting,
                              NetSession& session) {
    session.side = NetSide::Joiner;
    link.send(Hello{net_protocol_version, identity});
    const std::int64_t hello_sent_ms = wall_ms();
    const std::optional<Message> answer = next_message(link, session, waiting);
    if (!answer) return std::nullopt;
    // Looked for before the Welcome, since wanted would report a Refusal as a bad message.
    if (const Refusal* refusal = std::get_if<Refusal>(&*answer))
        return refused(link, session, refusal_text(identity, *refusal));
    const std::optional<Welcome> welcome = wanted<Welcome>(answer, session);
    if (!welcome) return std::nullopt;
    // Taken before Ready and Start, so the host's half round trip of sleep doesn't count.
    const int round_trip_ms = static_cast<int>(wall_ms() - hello_sent_ms);
    if (const std::string difference = identity_difference(identity, welcome->protocol, welcome->identity);
        !difference.empty())
        return refused(link, session, difference);
    link.send(Ready{});
    const std::optional<Start> start = expect<Start>(link, session, waiting);
    if (!start) return std::nullopt;
    // Filled only once Start is here: a greeting that fails earlier leaves the session's game and
    // delay as they were.
    session.game = *welcome;
    session.input_delay_ms = start->input_delay_ms;
    return round_trip_ms;
}

}  // namespace vornlisk
