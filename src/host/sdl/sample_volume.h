#pragma once

#include <cstdint>
#include <vector>

namespace vornlisk {

// Scales samples to percent (0 to 100) of their loudness, towards zero.
void scale_volume(std::vector<std::int16_t>& samples, int percent);

}  // namespace vornlisk
