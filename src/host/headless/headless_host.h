#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/computer_input.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/common/shot_folder.h"
#include "host/common/wall_pacer.h"
#include "host/headless/wav_writer.h"
#include "host/net/lockstep.h"
#include "host/net/script_input.h"
#include "platform/host.h"

namespace vornlisk {

// Runs the game without a window: the virtual clock runs free (or, in a
// room, follows the wall clock), the script gives the input, screenshots and the WAV file are the output.
class HeadlessHost : public Host {
public:
    // audio_out, when given, is open and receives every sample; the shots
    // folder must outlive the host. In network play the script is this
    // side's input, handed to the lockstep, and the recorder (may be null)
    // writes the shots and the quit beside the lockstep's input; the host
    // uses both, it does not own them. With the computer (not in network
    // play) the script is the person's input, and the recorder writes what
    // both did.
    HeadlessHost(Script script, const ShotFolder& shots, std::optional<WavWriter> audio_out,
                 Lockstep* lockstep = nullptr, ScriptRecorder* recorder = nullptr,
                 ComputerInput* computer = nullptr);

    // From now on the virtual clock runs no faster than the wall clock.
    void follow_wall_clock() { wall_pacer_.emplace(); }

    void pace(Machine& machine) override;
    void program_ended(Machine& machine) override;
    // The sound file could not be written to its end (already reported).
    bool audio_out_failed() const { return audio_out_failed_; }

private:
    void render_audio(Machine& machine);
    void step_network(Machine& machine);
    // The script's and the computer's input of this millisecond.
    void step_with_computer(Machine& machine);

    ScriptPlayer script_;
    ScriptInput script_input_{script_};
    std::optional<WavWriter> audio_out_;
    std::vector<std::int16_t> samples_;
    std::int64_t next_audio_ns_ = 0;
    // The earliest virtual time at which pace has anything to do.
    std::int64_t next_due_ns_ = 0;
    bool audio_out_failed_ = false;
    Lockstep* lockstep_;
    ScriptRecorder* recorder_;
    std::vector<NetInput> local_inputs_;
    bool quit_recorded_ = false;
    std::int64_t next_step_ns_ = 0;
    ComputerInput* computer_;
    std::vector<PendingInput> computer_inputs_;
    std::optional<WallPacer> wall_pacer_;
};

}  // namespace vornlisk
