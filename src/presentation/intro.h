#pragma once

namespace vornlisk {

void play_intro_animation();

}  // namespace vornlisk
