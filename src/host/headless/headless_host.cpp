#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/machine.h"

namespace vornlisk {

namespace {
// Sound is rendered in slices of this much virtual time.
constexpr std::int64_t audio_slice_ns = 20'000'000;
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
}  // namespace

HeadlessHost::HeadlessHost(Script script, const ShotFolder& shots, std::optional<WavWriter> audio_out)
    : script_(std::move(script), shots), audio_out_(std::move(audio_out)) {
    next_audio_ns_ = audio_out_ ? audio_slice_ns : never;
}

void HeadlessHost::pace(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    if (now < next_due_ns_) return;
    if (now >= next_audio_ns_) {
        render_audio(machine);
        next_audio_ns_ = now + audio_slice_ns;
    }
    script_.run_due_commands(machine);
    next_due_ns_ = std::min(script_.next_due_ns(now), next_audio_ns_);
}

void HeadlessHost::render_audio(Machine& machine) {
    if (!audio_out_) return;
    samples_.clear();
    machine.audio.render_until(machine.clock.now_ns(), samples_);
    audio_out_->append(samples_);
}

void HeadlessHost::program_ended(Machine& machine) {
    if (!audio_out_) return;
    render_audio(machine);
    if (const std::string fault = audio_out_->finish(); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: sound file: %s\n", fault.c_str());
        audio_out_failed_ = true;
    }
    audio_out_.reset();
}

}  // namespace vornlisk
