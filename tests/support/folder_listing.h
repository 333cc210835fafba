#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vornlisk::testing {

// Every entry below the folder, by its path relative to it ("sub/a.png"),
// with what it holds: a file's bytes (none when it may not be read),
// "<folder>" for a folder, "<link to TARGET>" for a symbolic link (never
// followed), "<not a file>" for the rest.
std::map<std::string, std::string> folder_listing(const std::filesystem::path& folder);

}  // namespace vornlisk::testing
