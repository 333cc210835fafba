#include "platform/audio_mixer.h"

#include <algorithm>
#include <limits>

#include "platform/opl2.h"
#include "platform/speaker.h"

namespace vornlisk {

void AudioMixer::render_until(std::int64_t now_ns, std::vector<std::int16_t>& out) {
    const std::int64_t end_sample = now_ns * sample_rate / 1'000'000'000;
    if (end_sample <= next_sample_) return;
    mix_.assign(static_cast<std::size_t>(end_sample - next_sample_), 0);
    speaker_.render(next_sample_, sample_rate, mix_);
    opl_.render(next_sample_, sample_rate, mix_);
    for (std::int32_t sample : mix_) {
        out.push_back(static_cast<std::int16_t>(std::clamp<std::int32_t>(
            sample, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max())));
    }
    next_sample_ = end_sample;
}

}  // namespace vornlisk
