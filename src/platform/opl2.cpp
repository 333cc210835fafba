#include "platform/opl2.h"

#include <adplug/emuopl.h>

#include <algorithm>

#include "platform/audio_mixer.h"

namespace vornlisk {

namespace {

constexpr std::uint16_t index_port = 0x228;
constexpr std::uint16_t data_port = 0x229;
constexpr std::size_t recent_write_limit = 4096;
constexpr std::size_t chunk_samples = 1024;

}  // namespace

Opl2::Opl2() = default;
Opl2::~Opl2() = default;

void Opl2::port_out(std::uint16_t port, std::uint8_t value, std::int64_t at_ns) {
    if (port == index_port) {
        index_ = value;
        return;
    }
    if (port != data_port) return;
    const Write write{at_ns, index_, value};
    registers_[index_] = value;
    recent_.push_back(write);
    if (recent_.size() > recent_write_limit) recent_.pop_front();
    if (rendering_) pending_.push_back(write);
}

void Opl2::render(std::int64_t first_sample, int sample_rate, std::span<std::int32_t> out) {
    if (!rendering_) return;
    if (!chip_ || chip_rate_ != sample_rate) {
        // libadplug's YM3812 core, mono and 16-bit at the mixer's own rate.
        chip_ = std::make_unique<CEmuopl>(sample_rate, true, false);
        chip_->init();
        chip_rate_ = sample_rate;
    }
    std::array<short, chunk_samples> samples;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::int64_t now = first_sample + static_cast<std::int64_t>(done);
        // Each write reaches the chip at the sample of the time it was made.
        while (!pending_.empty() && sample_at_ns(pending_.front().at_ns, sample_rate) <= now) {
            chip_->write(pending_.front().reg, pending_.front().value);
            pending_.pop_front();
        }
        std::size_t span = std::min(out.size() - done, chunk_samples);
        if (!pending_.empty()) {
            const std::int64_t next = sample_at_ns(pending_.front().at_ns, sample_rate);
            span = std::min(span, static_cast<std::size_t>(next - now));
        }
        chip_->update(samples.data(), static_cast<int>(span));
        for (std::size_t i = 0; i < span; ++i) out[done + i] += samples[i];
        done += span;
    }
}

}  // namespace vornlisk
