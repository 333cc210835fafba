#pragma once

#include <cstdint>

namespace vornlisk {

// The 24-bit linear congruential generator; the same sequence every run.
struct RandomState {
    std::uint32_t state = 327680;
};

float random_unit();
// Nearest integer, halves to even.
std::int16_t round_to_int(double x);
// Largest whole number not above x, still a floating value.
double floor_to_int(double x);

}  // namespace vornlisk
