#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vornlisk::testing {

// Copies the six bundled sprite files into the folder, which must exist.
void copy_bundled_sprites(const std::filesystem::path& to);

// Every entry of the folder with what it holds: a file's bytes (none when it
// may not be read), "<folder>" for a folder, "<not a file>" for the rest.
std::map<std::string, std::string> folder_listing(const std::filesystem::path& folder);

}  // namespace vornlisk::testing
