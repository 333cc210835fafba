#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "computer/computer_level.h"
#include "host/common/net_endpoint.h"
#include "host/common/room_address.h"
#include "platform/machine.h"

namespace vornlisk {

// The bundled sprite folder, drive A: unless --drive-a says otherwise:
// share/vornlisk/drive_a beside the folder that holds the running binary,
// in the build tree (build/bin, build/share) and an installed tree alike.
std::filesystem::path default_drive_a();

// The command line of vornlisk. The window options are parsed here for both
// hosts; the window host acts on them.
struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<std::filesystem::path> script;
    std::filesystem::path drive_a = default_drive_a();
    int speed_percent = 100;
    std::int64_t start_of_day_seconds = 12 * 3600;
    std::optional<std::filesystem::path> audio_out;
    std::filesystem::path shots = ".";  // where shots and F12 screenshots go
    bool shots_given = false;           // --shots named it
    bool no_mouse = false;

    // Network play: this side hosts or joins, or meets the other player in
    // a room of a room server (who comes first hosts); the host's input
    // delay holds for both sides.
    std::optional<NetEndpoint> host;
    std::optional<NetEndpoint> join;
    std::optional<RoomAddress> room;
    std::optional<int> input_delay_ms;
    bool network() const { return host || join || room; }

    // The computer opponent: the mages it plays (none: the game as two
    // people play it), its level and the seed of its choices (default: the
    // wall clock in the window and on the page, 1 headless).
    ComputerSeats computer = ComputerSeats::None;
    ComputerLevel computer_level = ComputerLevel::Normal;
    std::optional<std::uint64_t> computer_seed;

    // Window host.
    int scale = 0;  // times 640x480; 0: the largest that fits the screen
    bool fullscreen = false;
    bool integer_scaling = false;
    bool mute = false;
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> config;  // the settings file instead of the usual one
    bool write_config = false;
};

// Either the options or the reason they cannot be used (one line, without
// the "vornlisk: " prefix); a bad command line exits with status 2.
struct ParsedOptions {
    Options options;
    std::string error;
    bool ok() const { return error.empty(); }
};

// start holds the values that options not on the command line keep (the
// window's settings file gives them).
ParsedOptions parse_options(int argc, const char* const* argv, const Options& start = Options());

// The --help screen: every option, one line each.
std::string help_text();
// The --version line: "vornlisk VERSION".
std::string version_text();

// The machine that the options describe.
MachineOptions machine_options(const Options& options);

}  // namespace vornlisk
