/*
 * Ignores SIGPIPE process-wide and raises the soft descriptor limit to the hard one; a failure
 * there is passed over.
 */
#include "server/process_setup.h"

#include <sys/resource.h>

#include <csignal>

namespace vornlisk::server {

void prepare_server_process() {
    std::signal(SIGPIPE, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace vornlisk::server
