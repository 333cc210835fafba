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

// Where F12 writes its pictures when no --shots folder is given: empty for
// the shots folder itself (the current one) on POSIX systems, the player's
// Pictures folder's Vornlisk on Windows.
std::filesystem::path default_screenshot_folder();

// What the player can set to give the settings file a place when
// default_settings_path() has none.
std::string settings_place_hint();

}  // namespace vornlisk
