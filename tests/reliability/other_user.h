#pragma once

#include <string>
#include <vector>

namespace vornlisk::testing {

// Root is never refused a permission, so a test of a refusal runs the
// command as "nobody" (uid 65534) through setpriv when it runs as root.
std::vector<std::string> as_other_user(std::vector<std::string> command);
// Whether as_other_user can do that here: not root, or setpriv is there and
// that user may run the binary.
bool other_user_available();
constexpr const char* no_other_user =
    "running as root, and user 65534 cannot run the binary here (no setpriv, or the binary out of its reach)";

}  // namespace vornlisk::testing
