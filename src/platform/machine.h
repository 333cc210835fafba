#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/display_state.h"
#include "platform/drive_a.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/opl2.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace vornlisk {

class Host;

struct MachineOptions {
    int speed_percent = 100;                        // --speed
    std::int64_t start_of_day_seconds = 12 * 3600;  // --clock
    std::filesystem::path drive_a;                  // --drive-a
    bool mouse_present = true;                      // --no-mouse
    bool audio = false;                             // render sound for a host
};

// The DOS PC that the game sees. One is installed at a time (MachineScope);
// the platform operations act on it.
class Machine {
public:
    Machine(Host& machine_host, const MachineOptions& machine_options);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Host& host;
    MachineOptions options;

    DisplayState display;
    KeyboardBuffer keyboard;
    VirtualClock clock;
    Speaker speaker;
    Opl2 opl;
    AudioMixer audio{speaker, opl};
    RandomState random;
    DriveA drive_a;
    MouseDriver mouse;

    // A pacing point: the clock moves on by cost_ns, then the host runs.
    void pace(std::int64_t cost_ns);
    // Lets virtual time pass in small steps until done() or the deadline.
    template <typename Done>
    void wait_until(std::int64_t deadline_ns, Done done) {
        while (!done() && clock.now_ns() < deadline_ns) {
            std::int64_t step = deadline_ns - clock.now_ns();
            pace(step < wait_step_ns ? step : wait_step_ns);
        }
    }
    static constexpr std::int64_t wait_step_ns = 1'000'000;  // 1 ms

    // Costs of the pacing points at the chosen speed.
    std::int64_t loop_pass_ns() const;   // one poll_key: 250 us at speed 100
    std::int64_t loop_count_ns() const;  // one count of an empty loop: 20 us

    // Host side.
    void key_press(const KeyPress& key);
    void mouse_event(int x, int y, int buttons);
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Set while the run-time error report runs, so that an ending during
    // its wait still reports the error.
    ExitStatus ending_status = ExitStatus::Normal;
    bool ending = false;  // end_program has begun
    // read_line waits for a line (the play-again question): a page shows
    // its buttons for the answer meanwhile.
    bool reading_line = false;
    // The messages written to the console (write_console_note), in order.
    std::vector<std::string> console_notes;

private:
    bool quit_requested_ = false;
};

Machine& machine();

// Installs a machine for the platform operations for as long as it lives.
class MachineScope {
public:
    explicit MachineScope(Machine& machine);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
};

}  // namespace vornlisk
