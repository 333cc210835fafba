#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace vornlisk {

// The PC speaker: a square wave between a start and an end in virtual time.
class Speaker {
public:
    struct Tone {
        std::int64_t start_ns;
        std::int64_t end_ns;
        int frequency_hz;
    };

    void start_tone(const Tone& tone);
    // Virtual time at which the last tone started ends (0 when none).
    std::int64_t busy_until_ns() const { return busy_until_ns_; }
    // Cuts every tone at the given time (end_program).
    void silence(std::int64_t at_ns);

    // Adds the speaker's signal for samples [first_sample, first_sample +
    // out.size()) at the given rate into out, and forgets tones that ended.
    void render(std::int64_t first_sample, int sample_rate, std::span<std::int32_t> out);
    const std::deque<Tone>& tones() const { return tones_; }

private:
    std::deque<Tone> tones_;
    std::int64_t busy_until_ns_ = 0;
};

}  // namespace vornlisk
