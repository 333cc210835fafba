#pragma once

#include <cstdint>
#include <filesystem>

namespace vornlisk {

// A hash of the files in the drive A: folder (names without regard to case,
// and contents), so that two machines can tell whether they paint the same
// sprites. A folder that is missing or cannot be read hashes as empty, and
// an unreadable file by its name alone: the game reports those itself.
std::uint64_t drive_a_hash(const std::filesystem::path& folder);

}  // namespace vornlisk
