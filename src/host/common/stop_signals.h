#pragma once

namespace vornlisk {

// Ctrl+C (SIGINT), kill (SIGTERM) and the terminal closing (SIGHUP) ask the
// program to end as a player's quit does: the host ends the game at its next
// pacing point with exit status 0 (a network game tells the other side), or
// gives up a wait. A second signal of the same kind ends the program at
// once, as the signal would have without this.
void catch_stop_signals();
// Whether such a signal came since the last call.
bool take_stop_request();

}  // namespace vornlisk
