#pragma once

#include "server/server_options.h"

namespace vornlisk::server {

// Listens, pairs games in rooms and serves the site until SIGTERM or
// SIGINT, which close every room with shutting_down. Returns the exit
// status: 0 after a signal, 1 when it cannot listen or serve the site.
int run_server(const ServerOptions& options);

}  // namespace vornlisk::server
