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

}  // namespace vornlisk
