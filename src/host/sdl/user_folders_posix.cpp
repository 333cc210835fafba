/*
 * Finds the settings file's place from the environment, preferring XDG_CONFIG_HOME to HOME, with
 * an empty path when neither serves.
 */
#include <cstdlib>

#include "host/sdl/user_folders.h"

namespace vornlisk {

std::filesystem::path default_settings_path() {
    // A relative path is passed over, and HOME is tried instead.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::filesystem::path(config) / "vornlisk" / "vornlisk.toml";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".config" / "vornlisk" / "vornlisk.toml";
    return {};
}

std::filesystem::path default_screenshot_folder() { return {}; }

std::string settings_place_hint() { return "set HOME or XDG_CONFIG_HOME"; }

}  // namespace vornlisk
