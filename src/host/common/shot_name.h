#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornlisk {

// What is wrong with NAME as the file name of a shot, or an empty text. A
// shot is written only inside the folder a run keeps its screenshots in, so
// the name ends in .png and is a relative path without a ".." part. Links on
// the way are a matter of the folder itself (ShotFolder).
std::string shot_name_fault(std::string_view name);

// The parts of a name between its slashes, leaving out empty and "." parts.
std::vector<std::string_view> name_parts(std::string_view name);

}  // namespace vornlisk
