#pragma once

#include <string_view>

namespace vornlisk {

void draw_enlarged_title();
void draw_arc_lettering(std::string_view text, float cx, float cy, float r0, float k);
[[noreturn]] void show_farewell();

}  // namespace vornlisk
