#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "host/common/png_writer.h"
#include "host/common/stop_signals.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {
// Sound is rendered in slices of this much virtual time.
constexpr std::int64_t audio_slice_ns = 20'000'000;
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t ns_per_ms = 1'000'000;
}  // namespace

HeadlessHost::HeadlessHost(Script script, const ShotFolder& shots, std::optional<WavWriter> audio_out,
                           Lockstep* lockstep, ScriptRecorder* recorder)
    : script_(std::move(script), shots),
      audio_out_(std::move(audio_out)),
      lockstep_(lockstep),
      recorder_(recorder) {
    next_audio_ns_ = audio_out_ ? audio_slice_ns : never;
}

void HeadlessHost::pace(Machine& machine) {
    // Ctrl+C, kill or the terminal closing: the game ends here as at a quit.
    if (take_stop_request()) machine.request_quit();
    const std::int64_t now = machine.clock.now_ns();
    if (now < next_due_ns_) return;
    if (now >= next_audio_ns_) {
        render_audio(machine);
        next_audio_ns_ = now + audio_slice_ns;
    }
    if (lockstep_ != nullptr) {
        // The lockstep steps at the first pacing point of every virtual
        // millisecond, and the script's commands go with it.
        if (now >= next_step_ns_) {
            step_network(machine);
            next_step_ns_ = (now / ns_per_ms + 1) * ns_per_ms;
        }
        next_due_ns_ = std::min(next_step_ns_, next_audio_ns_);
        return;
    }
    script_.run_due_commands(machine);
    next_due_ns_ = std::min(script_.next_due_ns(now), next_audio_ns_);
}

void HeadlessHost::step_network(Machine& machine) {
    local_inputs_.clear();
    script_input_.take_due(machine.clock.now_ns(), local_inputs_);
    // While the other side is waited for, a stop signal ends the wait and
    // the game; the lockstep then says goodbye.
    lockstep_->set_while_waiting([this, &machine] {
        if (!take_stop_request()) return;
        machine.request_quit();
        lockstep_->leave();
    });
    lockstep_->step(machine, local_inputs_);
    script_input_.after_step(machine, recorder_, quit_recorded_);
}

void HeadlessHost::render_audio(Machine& machine) {
    if (!audio_out_) return;
    samples_.clear();
    machine.audio.render_until(machine.clock.now_ns(), samples_);
    audio_out_->append(samples_);
}

void HeadlessHost::program_ended(Machine& machine) {
    if (lockstep_ != nullptr) lockstep_->program_ended(machine, quit_recorded_);
    if (!audio_out_) return;
    render_audio(machine);
    if (const std::string fault = audio_out_->finish(); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: sound file: %s\n", fault.c_str());
        audio_out_failed_ = true;
    }
    audio_out_.reset();
}

}  // namespace vornlisk
