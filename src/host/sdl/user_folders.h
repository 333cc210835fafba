#pragma once

#include <filesystem>
#include <string>

// Where the window keeps the player's own files, as each system has it
// (user_folders_posix.cpp, user_folders_windows.cpp).
namespace vornlisk {

// The settings file's usual place: $XDG_CONFIG_HOME/vornlisk/vornlisk.toml,
// or ~/.config/vornlisk/vornlisk.toml without it; on Windows
// %APPDATA%\vornlisk\vornlisk.toml. Empty when the system names no such
// folder.
std::filesystem::path default_settings_path();

// What the player can set to give the settings file a place when
// default_settings_path() has none.
std::string settings_place_hint();

}  // namespace vornlisk
