/*
 * Runs a windowless game from its pacing points: pace compares the virtual clock with the earliest
 * due time and returns at once before it. When something is due, it renders sound first and then
 * delivers input by one of three paths: the lockstep, the script together with the computer, or
 * the script player alone. The paths share quit_recorded_ with program_ended, which renders the
 * remaining sound and closes the WAV file.
 */
#include "host/headless/headless_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "host/common/input_delivery.h"
#include "host/common/png_writer.h"
#include "host/common/stop_signals.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {
// Sound is rendered in slices of this much virtual time.
constexpr std::int64_t audio_slice_ns = 20'000'000;
// The largest value loses every std::min against a real time, so without a sound file next_due_ns_
// depends on input alone.
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t ns_per_ms = 1'000'000;
}  // namespace

HeadlessHost::HeadlessHost(Script script, const ShotFolder& shots, std::optional<WavWriter> audio_out,
                           Lockstep* lockstep, ScriptRecorder* recorder, ComputerInput* computer)
    : script_(std::move(script), shots),
      audio_out_(std::move(audio_out)),
      lockstep_(lockstep),
      recorder_(recorder),
      computer_(computer) {
    next_audio_ns_ = audio_out_ ? audio_slice_ns : never;
}

// The stop request is looked at before the early return, so it takes effect even when nothing is
// due.
void HeadlessHost::pace(Machine& machine) {
    // Ctrl+C, kill or the terminal closing: the game ends here as at a quit.
    if (take_stop_request()) machine.request_quit();
    const std::int64_t now = machine.clock.now_ns();
    if (now < next_due_ns_) return;
    if (wall_pacer_)
        if (const std::int64_t sleep_ns = wall_pacer_->sleep_ns(now, wall_clock_ns()); sleep_ns > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(sleep_ns));
    if (now >= next_audio_ns_) {
        render_audio(machine);
        next_audio_ns_ = now + audio_slice_ns;
    }
    if (lockstep_ != nullptr || computer_ != nullptr) {
        // The lockstep and the computer step at the first pacing point of
        // every virtual millisecond, and the script's commands go with them.
        if (now >= next_step_ns_) {
            if (lockstep_ != nullptr)
                step_network(machine);
            else
                step_with_computer(machine);
            // Rounds up to the next whole millisecond: 3'400'000 gives 4'000'000, and exactly
            // 4'000'000 gives 5'000'000, so no millisecond is stepped twice.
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
    // The waiting callback must be set before this call, which may wait for the other side.
    lockstep_->step(machine, local_inputs_);
    script_input_.after_step(machine, recorder_, quit_recorded_);
}

// The script's commands go first, then the computer's input, and the quit is decided last.
void HeadlessHost::step_with_computer(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    for (const ScriptCommand& command : script_.take_due_commands(now)) {
        PendingInput input;
        switch (command.kind) {
            case ScriptCommand::Kind::Key:
                // A key for which person_key gives nothing is neither delivered nor recorded.
                if (const auto key = computer_->person_key(command.key, machine)) {
                    input.key = *key;
                    deliver_and_record(machine, input, recorder_);
                }
                break;
            case ScriptCommand::Kind::Mouse:
                input.kind = PendingInput::Kind::Mouse;
                input.x = command.x;
                input.y = command.y;
                input.buttons = command.buttons;
                deliver_and_record(machine, input, recorder_);
                break;
            case ScriptCommand::Kind::Shot:
                script_.take_shot(machine.display, command.shot_name);
                if (recorder_ != nullptr) recorder_->record_shot(now, command.shot_name);
                break;
            // Nothing ends here: the finished() check below does that, after the computer's input
            // for this step has been delivered.
            case ScriptCommand::Kind::Quit:
                break;
        }
    }
    computer_inputs_.clear();
    computer_->take_due(machine, computer_inputs_);
    for (const PendingInput& input : computer_inputs_) deliver_and_record(machine, input, recorder_);
    if (!script_.finished() || machine.quit_requested()) return;
    if (recorder_ != nullptr && !quit_recorded_) recorder_->record_quit(now);
    quit_recorded_ = true;
    machine.request_quit();
}

void HeadlessHost::render_audio(Machine& machine) {
    if (!audio_out_) return;
    samples_.clear();
    machine.audio.render_until(machine.clock.now_ns(), samples_);
    audio_out_->append(samples_);
}

void HeadlessHost::program_ended(Machine& machine) {
    // Must run before quit_recorded_ is set below, as the lockstep is told whether a quit was
    // already recorded.
    if (lockstep_ != nullptr) lockstep_->program_ended(machine, quit_recorded_);
    // A game that ended by itself replays to its end.
    if (lockstep_ == nullptr && recorder_ != nullptr && !quit_recorded_)
        recorder_->record_end(machine.clock.now_ns());
    quit_recorded_ = true;
    if (!audio_out_) return;
    // Renders what came after the last slice: a game ending 7 ms after one would otherwise lose
    // those 7 ms. It has to precede finish(), which closes the file.
    render_audio(machine);
    if (const std::string fault = audio_out_->finish(); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: sound file: %s\n", fault.c_str());
        audio_out_failed_ = true;
    }
    // With the writer gone, a second call returns at the check above.
    audio_out_.reset();
}

}  // namespace vornlisk
