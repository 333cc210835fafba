#include "server/process_setup.h"

namespace vornlisk::server {

// Windows sockets raise no signal on a closed connection, and a process may
// hold as many socket handles as memory allows: nothing to set.
void prepare_server_process() {}

}  // namespace vornlisk::server
