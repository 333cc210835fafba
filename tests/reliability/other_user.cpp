#include "reliability/other_user.h"

#include <unistd.h>

#include <cstdlib>

namespace vornlisk::testing {

std::vector<std::string> as_other_user(std::vector<std::string> command) {
    if (geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

bool other_user_available() {
    return geteuid() != 0 || std::system("setpriv --version >/dev/null 2>&1") == 0;
}

}  // namespace vornlisk::testing
