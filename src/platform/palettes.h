#pragma once

#include "platform/display_state.h"

namespace vornlisk {

// The 16 standard colours of the 16-colour modes (entries 16 to 255 black).
extern const Palette standard_16_colours;
// The VGA's default 256-colour table of the 320x200 mode.
extern const Palette vga_default_256_colours;

}  // namespace vornlisk
