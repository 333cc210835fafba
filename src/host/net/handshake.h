#pragma once

#include <cstdint>
#include <string>

#include "host/net/net_messages.h"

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

}  // namespace vornlisk
