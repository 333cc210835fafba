#include "platform/virtual_clock.h"

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_second = 1'000'000'000;
constexpr std::int64_t seconds_per_day = 86'400;
// The timer chip divides 1193182 Hz by 65536: ticks = ns * 1193182 / (65536 * 10^9).
constexpr std::int64_t timer_input_hz = 1'193'182;
constexpr std::int64_t timer_divisor = 65'536;

// Split into whole seconds and the rest so that the product never overflows.
std::int64_t ticks_in(std::int64_t ns) {
    const std::int64_t seconds = ns / ns_per_second;
    const std::int64_t rest_ns = ns % ns_per_second;
    const std::int64_t timer_counts = seconds * timer_input_hz + rest_ns * timer_input_hz / ns_per_second;
    return timer_counts / timer_divisor;
}

}  // namespace

std::int64_t VirtualClock::ticks_elapsed() const { return ticks_in(now_ns_); }

std::int64_t VirtualClock::ticks_since_midnight() const {
    const std::int64_t start_seconds =
        ((start_of_day_seconds % seconds_per_day) + seconds_per_day) % seconds_per_day;
    return ticks_in(start_seconds * ns_per_second + now_ns_) % ticks_per_day;
}

}  // namespace vornlisk
