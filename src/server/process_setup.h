#pragma once

namespace vornlisk::server {

// Sets the process up to serve many connections, as each system needs
// (process_setup.cpp for POSIX systems, process_setup_windows.cpp): a
// write to a connection the client has closed is an error to handle, not a
// signal that ends the server, and the limit on open descriptors is as high
// as the system lets it be (two a room).
void prepare_server_process();

}  // namespace vornlisk::server
