#include "platform/speaker.h"

#include <algorithm>

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_second = 1'000'000'000;
constexpr std::int32_t amplitude = 6000;

std::int64_t sample_time_ns(std::int64_t sample, int sample_rate) {
    return sample / sample_rate * ns_per_second + sample % sample_rate * ns_per_second / sample_rate;
}

}  // namespace

void Speaker::start_tone(const Tone& tone) {
    if (tone.end_ns <= tone.start_ns) return;
    tones_.push_back(tone);
    busy_until_ns_ = tone.end_ns;
}

void Speaker::silence(std::int64_t at_ns) {
    for (Tone& tone : tones_) tone.end_ns = std::min(tone.end_ns, at_ns);
    std::erase_if(tones_, [](const Tone& tone) { return tone.end_ns <= tone.start_ns; });
    busy_until_ns_ = std::min(busy_until_ns_, at_ns);
}

void Speaker::render(std::int64_t first_sample, int sample_rate, std::span<std::int32_t> out) {
    const auto sample_count = static_cast<std::int64_t>(out.size());
    const std::int64_t span_end_ns = sample_time_ns(first_sample + sample_count, sample_rate);
    for (const Tone& tone : tones_) {
        if (tone.start_ns >= span_end_ns) continue;
        for (std::int64_t i = 0; i < sample_count; ++i) {
            const std::int64_t t = sample_time_ns(first_sample + i, sample_rate);
            if (t < tone.start_ns || t >= tone.end_ns) continue;
            // The first half of each period high, the second half low.
            const std::int64_t phase =
                (t - tone.start_ns) % ns_per_second * tone.frequency_hz % ns_per_second;
            out[static_cast<std::size_t>(i)] += phase < ns_per_second / 2 ? amplitude : -amplitude;
        }
    }
    std::erase_if(tones_, [&](const Tone& tone) { return tone.end_ns <= span_end_ns; });
}

}  // namespace vornlisk
