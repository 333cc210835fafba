#include "reliability/other_user.h"

#include <unistd.h>

#include "support/run_program.h"

namespace vornlisk::testing {

std::vector<std::string> as_other_user(std::vector<std::string> command) {
    if (geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

bool other_user_available() {
    if (geteuid() != 0) return true;
    // setpriv must be there, and the binary within reach of that user (a
    // clone under /root is not).
    static const bool available = [] {
        TempFolder folder;
        return run_command(as_other_user({VORNLISK_BINARY, "--help"}), folder.path()).exit_status == 0;
    }();
    return available;
}

}  // namespace vornlisk::testing
