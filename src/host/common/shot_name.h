#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornlisk {

// What is wrong with NAME as the file name of a shot, or an empty text. A
// shot is written only inside the folder a run keeps its screenshots in, so
// the name ends in .png and is a relative path without a ".." part, and on
// every system it names what would be a plain file in that folder on Windows
// too: no drive, no ":" stream, no device name (CON, NUL, COM1 ...), no part
// ending in a dot or a blank. Links on the way are a matter of the folder
// itself (ShotFolder).
std::string shot_name_fault(std::string_view name);

// The parts of a name between its slashes (/ or \, on every system),
// leaving out empty and "." parts.
std::vector<std::string_view> name_parts(std::string_view name);

// Why a shot of this name is refused when the way to it leads through a
// symbolic link (on Windows, any reparse point): LINK is the part of the way
// that is one, NAME_IS_LINK tells that the file itself is.
std::string shot_link_fault(const std::string& name, const std::string& link, bool name_is_link);

// A fresh name for a shot's file while it is written, renamed to the shot's
// name when complete.
std::string partial_shot_name();

}  // namespace vornlisk
