#pragma once

#include "host/common/options.h"

namespace vornlisk {

// vornlisk without --headless: plays the game in a window with sound and
// returns the exit status (2 when there is no display, or when the script or
// the recording file cannot be used).
int run_window(const Options& options);

}  // namespace vornlisk
