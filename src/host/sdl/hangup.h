#pragma once

namespace vornlisk {

// SDL turns SIGINT and SIGTERM into a request to quit; this makes SIGHUP (the
// terminal closed) end the program the same way.
void catch_hangup();
// Whether SIGHUP came since the last call.
bool take_hangup();

}  // namespace vornlisk
