#include "platform/speaker.h"

#include <algorithm>

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_second = 1'000'000'000;
constexpr std::int32_t amplitude = 6000;
constexpr std::size_t kept_tone_limit = 64;

// Sample s stands at virtual time floor(s * 10^9 / rate), computed without
// overflow for any run length.
std::int64_t sample_time_ns(std::int64_t sample, int sample_rate) {
    return sample / sample_rate * ns_per_second + sample % sample_rate * ns_per_second / sample_rate;
}

// The first sample at or after the given time.
std::int64_t first_sample_at(std::int64_t ns, int sample_rate) {
    const std::int64_t rest = ns % ns_per_second * sample_rate;
    return ns / ns_per_second * sample_rate + (rest + ns_per_second - 1) / ns_per_second;
}

// Adds the tone's square wave to samples [from, to): the first half of each
// period high, the second half low. The phase, in billionths of a period,
// moves on sample by sample without a division.
void add_square_wave(const Speaker::Tone& tone, std::int64_t from, std::int64_t to, int sample_rate,
                     std::int32_t* out) {
    const std::int64_t frequency = tone.frequency_hz;
    const std::int64_t step_ns = ns_per_second / sample_rate;
    const std::int64_t step_rest = ns_per_second % sample_rate;
    const std::int64_t phase_step = step_ns * frequency % ns_per_second;
    std::int64_t time_rest = from % sample_rate * step_rest % sample_rate;
    std::int64_t phase =
        (sample_time_ns(from, sample_rate) - tone.start_ns) % ns_per_second * frequency % ns_per_second;
    for (std::int64_t sample = from; sample < to; ++sample) {
        *out++ += phase < ns_per_second / 2 ? amplitude : -amplitude;
        phase += phase_step;
        time_rest += step_rest;
        if (time_rest >= sample_rate) {
            time_rest -= sample_rate;
            phase += frequency;
        }
        while (phase >= ns_per_second) phase -= ns_per_second;
    }
}

}  // namespace

void Speaker::start_tone(const Tone& tone) {
    if (tone.end_ns <= tone.start_ns) return;
    tones_.push_back(tone);
    // Without a host that renders, ended tones are never forgotten by render:
    // keep only the latest ones, far more than can sound at once.
    if (tones_.size() > kept_tone_limit) tones_.pop_front();
    busy_until_ns_ = tone.end_ns;
}

void Speaker::silence(std::int64_t at_ns) {
    for (Tone& tone : tones_) tone.end_ns = std::min(tone.end_ns, at_ns);
    std::erase_if(tones_, [](const Tone& tone) { return tone.end_ns <= tone.start_ns; });
    busy_until_ns_ = std::min(busy_until_ns_, at_ns);
}

void Speaker::render(std::int64_t first_sample, int sample_rate, std::span<std::int32_t> out) {
    const std::int64_t end_sample = first_sample + static_cast<std::int64_t>(out.size());
    for (const Tone& tone : tones_) {
        const std::int64_t from = std::max(first_sample, first_sample_at(tone.start_ns, sample_rate));
        const std::int64_t to = std::min(end_sample, first_sample_at(tone.end_ns, sample_rate));
        if (from < to)
            add_square_wave(tone, from, to, sample_rate, &out[static_cast<std::size_t>(from - first_sample)]);
    }
    const std::int64_t span_end_ns = sample_time_ns(end_sample, sample_rate);
    std::erase_if(tones_, [&](const Tone& tone) { return tone.end_ns <= span_end_ns; });
}

}  // namespace vornlisk
