#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "host/common/png_writer.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {
// Sound is rendered in slices of this much virtual time.
constexpr std::int64_t audio_slice_ns = 20'000'000;
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
}  // namespace

HeadlessHost::HeadlessHost(Script script, std::optional<WavWriter> audio_out)
    : script_(std::move(script)), audio_out_(std::move(audio_out)) {
    next_audio_ns_ = audio_out_ ? audio_slice_ns : never;
}

void HeadlessHost::pace(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    if (now < next_due_ns_) return;
    if (now >= next_audio_ns_) {
        render_audio(machine);
        next_audio_ns_ = now + audio_slice_ns;
    }
    run_due_commands(machine);
    plan_next_due(now);
}

void HeadlessHost::run_due_commands(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    while (!script_done_ && next_command_ < script_.commands.size() &&
           script_.commands[next_command_].at_ns <= now) {
        const ScriptCommand& command = script_.commands[next_command_++];
        switch (command.kind) {
            case ScriptCommand::Kind::Key:
                machine.key_press(command.key);
                break;
            case ScriptCommand::Kind::Mouse:
                machine.mouse_event(command.x, command.y, command.buttons);
                break;
            case ScriptCommand::Kind::Shot:
                if (const std::string fault = write_screenshot(machine.display, command.shot_path);
                    !fault.empty())
                    std::fprintf(stderr, "vornlisk: cannot write screenshot %s: %s\n",
                                 command.shot_path.c_str(), fault.c_str());
                break;
            case ScriptCommand::Kind::Quit:
                script_done_ = true;
                break;
        }
    }
    // A script that has run out ends the run as its quit would.
    if (next_command_ == script_.commands.size() && now >= script_.end_ns) script_done_ = true;
    if (script_done_) machine.request_quit();
}

void HeadlessHost::plan_next_due(std::int64_t now_ns) {
    std::int64_t next_script_ns = never;
    if (script_done_)
        next_script_ns = now_ns;  // keep asking to quit until the ending has begun
    else if (next_command_ < script_.commands.size())
        next_script_ns = script_.commands[next_command_].at_ns;
    else
        next_script_ns = script_.end_ns;
    next_due_ns_ = std::min(next_script_ns, next_audio_ns_);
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
    if (const std::string fault = audio_out_->finish(); !fault.empty())
        std::fprintf(stderr, "vornlisk: sound file: %s\n", fault.c_str());
    audio_out_.reset();
}

}  // namespace vornlisk
