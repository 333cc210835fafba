#pragma once

#include <string>
#include <string_view>

namespace vornlisk {

// The code page 437 bytes of a UTF-8 text that a player typed; characters
// the code page does not have, and malformed bytes, are dropped.
std::string code_page_437_of(std::string_view utf8);

}  // namespace vornlisk
