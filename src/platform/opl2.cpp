#include "platform/opl2.h"

#include <adplug/emuopl.h>

#include <algorithm>

namespace vornlisk {

namespace {
constexpr std::size_t recent_write_limit = 4096;

std::int64_t sample_of(std::int64_t at_ns, int sample_rate) {
    return at_ns * sample_rate / 1'000'000'000;
}
}  // namespace

Opl2::Opl2() = default;
Opl2::~Opl2() = default;

void Opl2::port_out(std::uint16_t port, std::uint8_t value, std::int64_t at_ns) {
    if (port == 0x228) {
        index_ = value;
        return;
    }
    if (port != 0x229) return;
    const Write write{at_ns, index_, value};
    registers_[index_] = value;
    recent_.push_back(write);
    if (recent_.size() > recent_write_limit) recent_.pop_front();
    if (rendering_) pending_.push_back(write);
}

void Opl2::render(std::int64_t first_sample, int sample_rate, std::span<std::int32_t> out) {
    if (!rendering_) return;
    if (!chip_ || chip_rate_ != sample_rate) {
        // The YM3812 core of libadplug: the OPL2 chip itself, mono, 16-bit.
        chip_ = std::make_unique<CEmuopl>(sample_rate, true, false);
        chip_->init();
        chip_rate_ = sample_rate;
    }
    std::vector<short> samples;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::int64_t now = first_sample + static_cast<std::int64_t>(done);
        while (!pending_.empty() && sample_of(pending_.front().at_ns, sample_rate) <= now) {
            chip_->write(pending_.front().reg, pending_.front().value);
            pending_.pop_front();
        }
        std::size_t span = out.size() - done;
        if (!pending_.empty()) {
            const std::int64_t next = sample_of(pending_.front().at_ns, sample_rate);
            span = std::min<std::size_t>(span, static_cast<std::size_t>(next - now));
        }
        samples.resize(span);
        chip_->update(samples.data(), static_cast<int>(span));
        for (std::size_t i = 0; i < span; ++i) out[done + i] += samples[i];
        done += span;
    }
}

}  // namespace vornlisk
