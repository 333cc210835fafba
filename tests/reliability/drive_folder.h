#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vornlisk::testing {

// Copies the six bundled sprite files into the folder, which must exist.
void copy_bundled_sprites(const std::filesystem::path& to);

// Every entry of the folder with what it holds: a file's bytes (none when it
// may not be read), or "<folder>" for a folder.
std::map<std::string, std::string> folder_listing(const std::filesystem::path& folder);

}  // namespace vornlisk::testing
