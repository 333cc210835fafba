#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "host/sdl/user_folders.h"

namespace vornlisk {

namespace {

// The folder the system keeps for the current user under that name (the
// player's own, whatever letters the user name has); empty when it has none.
std::filesystem::path known_folder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    std::filesystem::path folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = path;
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::filesystem::path default_settings_path() {
    const std::filesystem::path roaming = known_folder(FOLDERID_RoamingAppData);
    return roaming.empty() ? roaming : roaming / "vornlisk" / "vornlisk.toml";
}

std::filesystem::path default_screenshot_folder() {
    const std::filesystem::path pictures = known_folder(FOLDERID_Pictures);
    return pictures.empty() ? pictures : pictures / "Vornlisk";
}

std::string settings_place_hint() { return "the system names no application data folder"; }

}  // namespace vornlisk
