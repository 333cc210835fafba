#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vornlisk::testing {

// One folder of src/ and the folders its files may include besides its own.
struct Layer {
    std::string folder;  // "platform", "duel", "host/common"; "" for src/ itself
    std::vector<std::string> may_include;
};

// The folders of src/ from the bottom up: each includes only folders listed
// before it, so that they depend one way.
const std::vector<Layer>& layers();

// The platform headers that the game folders may include: the free functions
// and the records they take. The rest of the platform (the machine, its
// devices, the host's interface) is for the platform and the hosts.
const std::vector<std::string>& platform_headers_for_the_game();

// Every include under src_root that breaks the layering, as
// "src/FILE:LINE: what is wrong", in file and line order.
std::vector<std::string> include_violations(const std::filesystem::path& src_root);

}  // namespace vornlisk::testing
