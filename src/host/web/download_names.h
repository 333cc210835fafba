#pragma once

#include <string>
#include <string_view>

#include "host/common/script.h"

namespace vornlisk {

// The page saves a script's shots as downloads, which have plain file names:
// "script NAME line N: ..." for the first shot whose name has a folder in it,
// "" when every name will do.
std::string download_name_fault(const Script& script, std::string_view script_name);

}  // namespace vornlisk
