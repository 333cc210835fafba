#pragma once

#include <string_view>

namespace vornlisk {

// Paints the GIF87a file A:\name(.gif) onto the 320x200 screen. The file
// stays open; the caller closes it. A file that fails a header test ends the
// program with a one-line message.
void paint_gif_file(std::string_view name);

}  // namespace vornlisk
