#include "host/net/handshake.h"

#include "build_commit.h"

namespace vornlisk {

namespace {

std::string describe(const Identity& identity) {
    return "vornlisk " + identity.version + (identity.commit.empty() ? "" : " (" + identity.commit + ")");
}

}  // namespace

Identity own_identity(std::uint64_t drive_hash) {
    return Identity{VORNLISK_VERSION, VORNLISK_COMMIT, drive_hash};
}

bool same_version(const Identity& here, std::uint16_t protocol_there, const std::string& version_there) {
    return protocol_there == net_protocol_version && version_there == here.version;
}

Refusal refusal_of(const Identity& here) { return Refusal{net_protocol_version, here.version}; }

std::string refusal_text(const Identity& here, const Refusal& refusal) {
    if (same_version(here, refusal.protocol, refusal.version)) return "the other player refused the game";
    return identity_difference(here, refusal.protocol, Identity{refusal.version, {}, here.drive_hash});
}

std::string identity_difference(const Identity& here, std::uint16_t protocol_there, const Identity& there) {
    // A build that does not know its commit is taken at its version's word.
    const bool commits_differ = !here.commit.empty() && !there.commit.empty() && here.commit != there.commit;
    if (protocol_there != net_protocol_version || here.version != there.version || commits_differ)
        return "the other player runs " + describe(there) + ", this is " + describe(here) +
               ": both need the same program";
    if (here.drive_hash != there.drive_hash)
        return "the other player's drive A: files differ from these: both need the same sprites";
    return {};
}

}  // namespace vornlisk
