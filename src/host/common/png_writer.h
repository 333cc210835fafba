#pragma once

#include <string>

#include "host/common/shot_folder.h"
#include "platform/display_state.h"

namespace vornlisk {

// Writes the picture as an indexed-colour PNG of the mode's own size, its
// palette expanded from 6 to 8 bits, as the file NAME of the shots folder.
// When it cannot be written, the fault says why and the folder is left as
// it was.
ShotFolder::Written write_screenshot(const DisplayState& display, const ShotFolder& folder,
                                     const std::string& name, ShotFolder::Existing existing);

// A script's `shot`: the picture goes to the file, or the run says why not
// and goes on.
void take_script_shot(const DisplayState& display, const ShotFolder& shots, const std::string& name);

}  // namespace vornlisk
