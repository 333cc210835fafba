/*
 * Gives up a terminal wait on a stop request, which asking uses up.
 */
#include "host/common/waiting.h"

#include "host/common/stop_signals.h"

namespace vornlisk {

bool WaitingInTerminal::go_on() { return !take_stop_request(); }

}  // namespace vornlisk
