#pragma once

namespace vornlisk {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where the picture of a mode lands in a window. The VGA shows every mode
// on a 4:3 monitor, so a 320x200 pixel is 1.2 times as tall as wide and a
// 640x350 pixel about 1.37 times. Smoothly scaled, the picture is first
// enlarged by whole factors (crisp, nearest neighbour), then by one smooth
// step to `shown`; crisply scaled, it goes to `shown` in one nearest
// neighbour step.
struct PictureLayout {
    PixelRect shown;  // in the output pixels, centred, black around it
    int prescale_x = 1;
    int prescale_y = 1;
    bool smooth = true;
};

// The largest 4:3 area that fits the output, enlarged crisply by the whole
// factors that stay within it. With integer_scaling the height is the
// largest whole multiple of the picture's rows whose 4:3 width fits, and
// every picture column at least one output column; where no multiple
// does, the smooth layout.
PictureLayout layout_picture(int output_width, int output_height, int picture_width, int picture_height,
                             bool integer_scaling);

struct PicturePoint {
    int x = 0, y = 0;
    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

// The picture pixel under an output point, clamped to the picture.
PicturePoint picture_point_at(const PixelRect& shown, int picture_width, int picture_height, int output_x,
                              int output_y);

}  // namespace vornlisk
