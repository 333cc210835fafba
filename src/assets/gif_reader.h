#pragma once

#include <string_view>

namespace vornlisk {

// Paints the GIF87a file A:\name(.gif) onto the 320x200 screen.
void paint_gif_file(std::string_view name);

}  // namespace vornlisk
