#pragma once

#include "host/common/options.h"

namespace vornlisk {

// vornlisk --headless: reads the script, opens the sound file, runs the game
// and returns the exit status (2 when the script or the sound file cannot be
// used).
int run_headless(const Options& options);

}  // namespace vornlisk
