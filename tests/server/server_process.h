#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace vornlisk::testing {

// The built vornlisk-server, started on a free loopback port with the
// given options; its standard error goes to a file that log() reads.
// Killed, if still running, when the object goes.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& options = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    std::string log() const;
    // Waits (bounded) until the log holds `text`; false if it never does.
    bool log_shows(const std::string& text) const;

    void send_signal(int signal);
    // Waits (bounded) for the end: the exit status, or -1 when the server
    // did not exit by itself (it is killed then).
    int wait_for_exit();
    int stop(int signal) {
        send_signal(signal);
        return wait_for_exit();
    }

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace vornlisk::testing
