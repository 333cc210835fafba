#pragma once

#include <cstdint>
#include <vector>

namespace vornlisk {

class Speaker;
class Opl2;

// The sample at or before a virtual time, at the given rate.
std::int64_t sample_at_ns(std::int64_t at_ns, int sample_rate);

// Mixes the speaker and the synthesiser into one 16-bit mono stream that
// follows the virtual clock sample by sample.
class AudioMixer {
public:
    static constexpr int sample_rate = 48000;

    AudioMixer(Speaker& speaker, Opl2& opl) : speaker_(speaker), opl_(opl) {}

    // Appends to out every sample from the last one rendered up to the
    // sample of the given virtual time.
    void render_until(std::int64_t now_ns, std::vector<std::int16_t>& out);
    std::int64_t samples_rendered() const { return next_sample_; }

private:
    Speaker& speaker_;
    Opl2& opl_;
    std::int64_t next_sample_ = 0;
    std::vector<std::int32_t> mix_;
};

}  // namespace vornlisk
