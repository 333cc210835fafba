#pragma once

namespace vornlisk {

void opl_write(int reg, int value);
void setup_fm_voices();
void play_title_tune();

}  // namespace vornlisk
