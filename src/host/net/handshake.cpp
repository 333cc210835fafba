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
