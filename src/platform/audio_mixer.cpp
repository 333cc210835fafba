#include "platform/audio_mixer.h"

#include <algorithm>
#include <limits>

#include "platform/opl2.h"
#include "platform/speaker.h"

namespace vornlisk {

// Split into whole seconds and the rest so that the product never overflows
// however long the program runs.
std::int64_t sample_at_ns(std::int64_t at_ns, int sample_rate) {
    constexpr std::int64_t ns_per_second = 1'000'000'000;
    return at_ns / ns_per_second * sample_rate + at_ns % ns_per_second * sample_rate / ns_per_second;
}

void AudioMixer::render_until(std::int64_t now_ns, std::vector<std::int16_t>& out) {
    const std::int64_t end_sample = sample_at_ns(now_ns, sample_rate);
    if (end_sample <= next_sample_) return;
    mix_.assign(static_cast<std::size_t>(end_sample - next_sample_), 0);
    speaker_.render(next_sample_, sample_rate, mix_);
    opl_.render(next_sample_, sample_rate, mix_);
    // The sum saturates at the 16-bit limits rather than wrapping round.
    const std::size_t first = out.size();
    out.resize(first + mix_.size());
    std::transform(
        mix_.begin(), mix_.end(), out.begin() + static_cast<std::ptrdiff_t>(first), [](std::int32_t sample) {
            return static_cast<std::int16_t>(std::clamp<std::int32_t>(
                sample, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
        });
    next_sample_ = end_sample;
}

}  // namespace vornlisk
