#include "platform/random.h"

#include <cmath>

#include "platform/machine.h"

namespace vornlisk {

float random_unit() {
    constexpr std::uint64_t multiplier = 16'598'013;
    constexpr std::uint64_t increment = 12'820'163;
    constexpr std::uint64_t modulus = 1 << 24;
    std::uint32_t& state = machine().random.state;
    state = static_cast<std::uint32_t>((state * multiplier + increment) % modulus);
    return static_cast<float>(state) / static_cast<float>(modulus);
}

// Values beyond 16 bits keep their low 16 bits (two's complement), as a store
// of the low word would; NaN and infinities give 0. Nothing here is undefined.
std::int16_t round_to_int(double x) {
    if (!std::isfinite(x)) return 0;
    const double nearest = std::nearbyint(x);  // the default rounding mode: halves to even
    const double low_word = std::fmod(nearest, 65536.0);
    const auto wrapped = static_cast<std::int32_t>(low_word < 0 ? low_word + 65536.0 : low_word);
    return static_cast<std::int16_t>(wrapped >= 32768 ? wrapped - 65536 : wrapped);
}

double floor_to_int(double x) { return std::floor(x); }

}  // namespace vornlisk
