#pragma once

#include <filesystem>

namespace vornlisk::testing {

// Copies the six bundled sprite files into the folder, which must exist.
void copy_bundled_sprites(const std::filesystem::path& to);

}  // namespace vornlisk::testing
