#pragma once

#include "host/common/options.h"

namespace vornlisk {

// vornlisk without --headless: plays the game in a window with sound and
// returns the exit status (2 when there is no display, or when the script or
// the recording file cannot be used). The settings file comes under the
// command line: options holds what argv says, and argv is read again on top
// of the file's values. With --write-config it writes the default settings
// file instead (exit 0, or 2 when there is one already).
int run_window(int argc, const char* const* argv, const Options& options);

}  // namespace vornlisk
