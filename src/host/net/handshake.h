#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/common/waiting.h"
#include "host/net/net_messages.h"
#include "host/net/net_session.h"

namespace vornlisk {

// This program's identity in network play: its version, its commit where
// the build knew it, and the hash of the drive A: folder it plays with.
Identity own_identity(std::uint64_t drive_hash);

// Why two sides cannot play together (one line), or an empty text when
// they can: another protocol or program, or other drive A: files.
std::string identity_difference(const Identity& here, std::uint16_t protocol_there, const Identity& there);

// A waiting host tells a joiner its commit, its drive A: hash and its game
// only when the joiner runs the same protocol and program version; others
// get this refusal.
bool same_version(const Identity& here, std::uint16_t protocol_there, const std::string& version_there);
Refusal refusal_of(const Identity& here);
// What the joiner says of a host's refusal (one line).
std::string refusal_text(const Identity& here, const Refusal& refusal);

// One line to the player on stderr: "vornlisk: LINE".
void tell_player(const std::string& line);
// The player gave up waiting: one line, no game, exit status 0.
void gave_up_waiting(NetSession& session);

// The greeting on a link just connected, the same over every kind of link.
// The host takes the joiner's Hello, answers with the game (Welcome), waits
// for Ready and sends Start with the input delay (fixed_delay_ms, or from
// the round trip); the joiner says Hello, checks the Welcome, says Ready and
// takes the Start. Each fills the session's game and delay and gives the
// round trip it measured (ms); when there is no game, nothing: the line is
// said and the session's exit status set. waiting is asked every few
// milliseconds whether to go on.
// The host, once its player said Ready: the input delay (fixed_delay_ms,
// or from the round trip) into the session and to the joiner with Start,
// then half a round trip's wait, so that both start together.
void start_the_game(NetLink& link, int round_trip_ms, std::optional<int> fixed_delay_ms, NetSession& session);
std::optional<int> greet_joiner(NetLink& link, const Welcome& game, std::optional<int> fixed_delay_ms,
                                Waiting& waiting, NetSession& session);
std::optional<int> greet_host(NetLink& link, const Identity& identity, Waiting& waiting, NetSession& session);

}  // namespace vornlisk
