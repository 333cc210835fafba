#include "platform/opl2.h"

extern "C" {
#include <adplug/fmopl.h>
}

#include <algorithm>
#include <stdexcept>

#include "platform/audio_mixer.h"

namespace vornlisk {

namespace {

constexpr std::uint16_t index_port = 0x228;
constexpr std::uint16_t data_port = 0x229;
constexpr std::size_t recent_write_limit = 4096;
constexpr std::size_t chunk_samples = 1024;
// The crystal of the AdLib card, which the emulator's pitches are made for.
constexpr int chip_clock_hz = 3'579'545;
// The emulator's envelope counter of an operator that has died away, and the
// end point it keeps there (4096 envelope steps of 16 bits, twice over).
constexpr INT32 envelope_off = (2 * 4096) << 16;
constexpr UINT8 rhythm_mode = 0x20;

// True when the next samples are all zero and nothing in the chip but its
// two LFO counters moves: every operator has died away with its envelope at
// rest, no feedback is left over, and the rhythm section (whose noise
// changes at every sample) is off. A register write can end this; the
// render loop asks again after each one.
bool is_silent(const FM_OPL& chip) {
    if (chip.rythm & rhythm_mode) return false;
    for (int ch = 0; ch < chip.max_ch; ++ch) {
        const OPL_CH& channel = chip.P_CH[ch];
        if (channel.op1_out[0] != 0 || channel.op1_out[1] != 0) return false;
        for (const OPL_SLOT& slot : channel.SLOT)
            if (slot.evc != envelope_off || slot.eve != envelope_off + 1 || slot.evs != 0) return false;
    }
    return true;
}

// What running a silent chip for the given samples would change: the LFO
// counters, which set the tremolo and vibrato phase of the next note. They
// wrap round at 32 bits as the emulator's own sums do.
void pass_silence(FM_OPL& chip, std::size_t samples) {
    const auto count = static_cast<UINT32>(samples);
    chip.amsCnt =
        static_cast<INT32>(static_cast<UINT32>(chip.amsCnt) + count * static_cast<UINT32>(chip.amsIncr));
    chip.vibCnt =
        static_cast<INT32>(static_cast<UINT32>(chip.vibCnt) + count * static_cast<UINT32>(chip.vibIncr));
}

// The emulator takes the tremolo and vibrato depths (register 0xBD) of a
// chip over when it runs a different chip than the last time; a run of no
// samples on the other chip first makes every run take ours afresh, so that
// a change of depth counts from the sample it was written at.
void run_chip(FM_OPL& chip, FM_OPL& other_chip, std::span<short> samples) {
    YM3812UpdateOne(&other_chip, samples.data(), 0);
    YM3812UpdateOne(&chip, samples.data(), static_cast<int>(samples.size()));
}

}  // namespace

void Opl2::ChipDeleter::operator()(fm_opl_f* chip) const { OPLDestroy(chip); }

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
    if (!rendering_ || out.empty()) return;
    if (!chip_ || chip_rate_ != sample_rate) {
        // libadplug's YM3812 core, mono and 16-bit at the mixer's own rate.
        chip_.reset(OPLCreate(OPL_TYPE_YM3812, chip_clock_hz, sample_rate));
        other_chip_.reset(OPLCreate(OPL_TYPE_YM3812, chip_clock_hz, sample_rate));
        if (!chip_ || !other_chip_) throw std::bad_alloc();
        chip_rate_ = sample_rate;
    }
    std::array<short, chunk_samples> samples;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::int64_t now = first_sample + static_cast<std::int64_t>(done);
        // Each write reaches the chip at the sample of the time it was made.
        while (!pending_.empty() && sample_at_ns(pending_.front().at_ns, sample_rate) <= now) {
            OPLWrite(chip_.get(), 0, pending_.front().reg);
            OPLWrite(chip_.get(), 1, pending_.front().value);
            pending_.pop_front();
        }
        std::size_t span = out.size() - done;
        if (!pending_.empty()) {
            const std::int64_t next = sample_at_ns(pending_.front().at_ns, sample_rate);
            span = std::min(span, static_cast<std::size_t>(next - now));
        }
        if (is_silent(*chip_)) {
            // Up to the next write the chip adds nothing to the mix.
            pass_silence(*chip_, span);
        } else {
            span = std::min(span, chunk_samples);
            run_chip(*chip_, *other_chip_, std::span(samples.data(), span));
            // The game's sound was first made through libadplug's CEmuopl,
            // which by default mixes our chip at half level with a second,
            // silent one: halving here keeps every sample as it was.
            for (std::size_t i = 0; i < span; ++i) out[done + i] += samples[i] >> 1;
        }
        done += span;
    }
}

}  // namespace vornlisk
