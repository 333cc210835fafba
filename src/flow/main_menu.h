#pragma once

#include "flow/screen_cycle.h"

namespace vornlisk {

void draw_menu_boxes(int hovered, int selected);
int menu_item_under_pointer();
// Returns how the cycle goes on (New Game: after the duel; Instructions:
// after the pages); Exit and Escape end the program.
CycleRestart run_main_menu();

}  // namespace vornlisk
