/*
 * Turns 16-bit samples down in place: at 50 percent, -3 becomes -1.
 */
#include "host/sdl/sample_volume.h"

namespace vornlisk {

void scale_volume(std::vector<std::int16_t>& samples, int percent) {
    if (percent >= 100) return;
    for (std::int16_t& sample : samples) sample = static_cast<std::int16_t>(sample * percent / 100);
}

}  // namespace vornlisk
