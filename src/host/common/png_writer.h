#pragma once

#include <filesystem>
#include <string>

#include "platform/display_state.h"

namespace vornlisk {

// Writes the picture as an indexed-colour PNG of the mode's own size, its
// palette expanded from 6 to 8 bits. Returns an empty text, or why the file
// could not be written (the file is then left as it was).
std::string write_screenshot(const DisplayState& display, const std::filesystem::path& path);

}  // namespace vornlisk
