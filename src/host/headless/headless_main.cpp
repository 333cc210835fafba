#include "host/headless/headless_main.h"

#include <cstdio>

#include "host/common/game_run.h"
#include "host/common/shot_folder.h"
#include "host/headless/headless_host.h"
#include "platform/audio_mixer.h"
#include "platform/program_end.h"

namespace vornlisk {

int run_headless(const Options& options) {
    constexpr int usage = static_cast<int>(ExitStatus::Usage);
    ShotFolder shots;
    if (const std::string fault = shots.open(options.shots); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: cannot use the shots folder %s: %s\n", options.shots.c_str(),
                     fault.c_str());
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
            std::fprintf(stderr, "vornlisk: cannot write %s: %s\n", options.audio_out->c_str(),
                         fault.c_str());
            return usage;
        }
    }
    HeadlessHost host(std::move(parsed.script), shots, std::move(audio_out));
    const int status = run_game(host, machine_options(options));
    // A run whose sound file is incomplete did not do what it was asked.
    return status == static_cast<int>(ExitStatus::Normal) && host.audio_out_failed() ? usage : status;
}

}  // namespace vornlisk
