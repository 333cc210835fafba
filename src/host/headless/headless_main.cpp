#include "host/headless/headless_main.h"

#include <cstdio>

#include "host/common/game_run.h"
#include "host/common/recording_file.h"
#include "host/common/shot_folder.h"
#include "host/common/stop_signals.h"
#include "host/common/waiting.h"
#include "host/headless/headless_host.h"
#include "host/net/net_game.h"
#include "platform/audio_mixer.h"
#include "platform/program_end.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace {

constexpr int usage = static_cast<int>(ExitStatus::Usage);

// A game that ended normally but lost its recording ended by an error (the
// game was played, its record lost); one whose sound file failed did not
// do what it was asked.
int status_with_files(int status, bool recorded, bool audio_out_failed) {
    if (status != static_cast<int>(ExitStatus::Normal)) return status;
    if (!recorded) return static_cast<int>(ExitStatus::Error);
    return audio_out_failed ? usage : status;
}

// A network game without a window: the script is this side's input.
int run_headless_network(const Options& options, Script script, const ShotFolder& shots,
                         std::optional<WavWriter> audio_out) {
    RecordingFile recording;
    if (options.record && (RecordingFile::refused(*options.record) || !recording.open(*options.record)))
        return usage;
    WaitingInTerminal waiting;
    NetSession session = open_net_session(options, waiting);
    if (!session.link) return session.exit_status;
    Lockstep lockstep(*session.link, {session.side, session.input_delay_ms, session.adapt_delay},
                      recording.recorder());
    HeadlessHost host(std::move(script), shots, std::move(audio_out), &lockstep, recording.recorder());
    // Through a room server the game sends what a person's game sends, at
    // a person's pace.
    if (options.room) host.follow_wall_clock();
    const int status = run_game(host, network_machine_options(options, session.game));
    return status_with_files(status, recording.finish(), host.audio_out_failed());
}

// A game against the computer, or the computer's demo: the script is the
// person's input. The seed is 1 unless given, so that a run repeats.
int run_headless_computer(const Options& options, Script script, const ShotFolder& shots,
                          std::optional<WavWriter> audio_out) {
    RecordingFile recording;
    if (options.record && (RecordingFile::refused(*options.record) || !recording.open(*options.record)))
        return usage;
    ComputerInput computer(options.computer, options.computer_level, options.computer_seed.value_or(1));
    HeadlessHost host(std::move(script), shots, std::move(audio_out), nullptr, recording.recorder(),
                      &computer);
    const int status = run_game(host, machine_options(options));
    return status_with_files(status, recording.finish(), host.audio_out_failed());
}

}  // namespace

int run_headless(const Options& options) {
    catch_stop_signals();
    ShotFolder shots;
    if (const std::string fault = shots.open(options.shots); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: cannot use the shots folder %s: %s\n",
                     utf8_text(options.shots).c_str(), fault.c_str());
        return usage;
    }
    ParsedScript parsed = read_script_file(options.script.value_or(""), shots);
    if (!parsed.ok()) {
        std::fprintf(stderr, "vornlisk: %s\n", parsed.error.c_str());
        return usage;
    }
    std::optional<WavWriter> audio_out;
    if (options.audio_out) {
        audio_out.emplace();
        if (const std::string fault = audio_out->open(*options.audio_out, AudioMixer::sample_rate);
            !fault.empty()) {
            std::fprintf(stderr, "vornlisk: cannot write %s: %s\n", utf8_text(*options.audio_out).c_str(),
                         fault.c_str());
            return usage;
        }
    }
    if (options.network())
        return run_headless_network(options, std::move(parsed.script), shots, std::move(audio_out));
    if (options.computer != ComputerSeats::None)
        return run_headless_computer(options, std::move(parsed.script), shots, std::move(audio_out));
    HeadlessHost host(std::move(parsed.script), shots, std::move(audio_out));
    const int status = run_game(host, machine_options(options));
    // A run whose sound file is incomplete did not do what it was asked.
    return status == static_cast<int>(ExitStatus::Normal) && host.audio_out_failed() ? usage : status;
}

}  // namespace vornlisk
