#pragma once

namespace vornlisk {

// The window's starting size: a whole multiple of 640x480.
struct WindowFit {
    int width = 0, height = 0;
    int scale = 0;  // the multiple; 0 when the area is smaller than 640x480
};

// The size for a usable area of the display (without the window's frame):
// wanted_scale times 640x480 where that fits, otherwise, or for a
// wanted_scale of 0, the largest multiple that fits; where not even 1x
// fits, the largest 4:3 size that does.
WindowFit fit_window(int usable_width, int usable_height, int wanted_scale);

}  // namespace vornlisk
