#pragma once

#include <string_view>

namespace vornlisk {

// The title, already written on text row 25, redrawn three times wider and
// four times taller near the top, then the credit line and "DEMO".
void draw_enlarged_title();
// The enlarged title's boxes alone, before the credit line scrolls them up.
void draw_title_boxes();
void draw_arc_lettering(std::string_view text, float cx, float cy, float r0, float k);
[[noreturn]] void show_farewell();

// The top-left corner of the 3x3 box that the arc gives source pixel
// (j, 349 - i).
struct ArcBoxCorner {
    int x;
    int y;
    friend bool operator==(const ArcBoxCorner&, const ArcBoxCorner&) = default;
};
ArcBoxCorner arc_box_corner(int j, int i, float cx, float cy, float r0);

}  // namespace vornlisk
