#include "host/sdl/window_main.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/computer_input.h"
#include "host/common/game_run.h"
#include "host/common/recording_file.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/common/stop_signals.h"
#include "host/net/net_game.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/settings.h"
#include "host/sdl/waiting_screen.h"
#include "host/sdl/window_view.h"
#include "platform/program_end.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace {

constexpr int usage = static_cast<int>(ExitStatus::Usage);

// Without a display named in the environment SDL is not started: its probe
// for a Wayland server would print a line of its own beside ours.
bool display_named() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

// SDL stays initialised for as long as the window runs.
struct SdlSession {
    bool ready = display_named() && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // Gamepads are welcome but not needed: without them the game plays on.
    SdlSession() {
        if (ready) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    ~SdlSession() { SDL_Quit(); }
};

// SDL falls back to drivers that show nothing when there is no display;
// they count only when asked for by name.
bool shows_a_window() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string_view name = driver;
    return (name != "offscreen" && name != "dummy") || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

std::filesystem::path settings_path(const Options& options) {
    return options.config ? *options.config : default_settings_path();
}

int write_config(const Options& command_line) {
    const std::filesystem::path path = settings_path(command_line);
    if (path.empty()) {
        std::fprintf(stderr, "vornlisk: no place for the settings file (%s, or give --config FILE)\n",
                     settings_place_hint().c_str());
        return usage;
    }
    if (const std::string fault = write_default_settings(path); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: %s\n", fault.c_str());
        return usage;
    }
    std::printf("%s\n", utf8_text(path).c_str());
    return 0;
}

// The settings file's values, with the command line over them. A computer
// opponent of the settings that the command line cannot have is left out.
Options options_over(const Settings& settings, const Options& command_line, int argc,
                     const char* const* argv) {
    Options start;
    start.scale = settings.scale.value_or(start.scale);
    start.fullscreen = settings.fullscreen;
    start.integer_scaling = settings.integer_scaling;
    start.mute = settings.mute;
    start.computer_level = settings.computer_level;
    if (settings.computer != ComputerSeats::None && command_line.network())
        std::fputs(
            "vornlisk: the settings' [computer] mage is ignored in a network game: each side is a person\n",
            stderr);
    else if (settings.computer == ComputerSeats::Both && command_line.no_mouse)
        std::fputs(
            "vornlisk: the settings' [computer] mage \"both\" is ignored with --no-mouse: the demo needs "
            "the mouse\n",
            stderr);
    else
        start.computer = settings.computer;
    return parse_options(argc, argv, start).options;
}

// The messages the game ended with, in a desktop message box over the window;
// it waits until the player closes it.
void show_error_box(const WindowView& view, const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : "\n") + note;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vornlisk error", text.c_str(), view.window());
}

}  // namespace

int run_window(int argc, const char* const* argv, const Options& command_line) {
    if (command_line.write_config) return write_config(command_line);
    ReadSettings read;
    if (const std::filesystem::path path = settings_path(command_line); !path.empty())
        read = read_settings_file(path);
    for (const std::string& warning : read.warnings) std::fprintf(stderr, "vornlisk: %s\n", warning.c_str());
    const Settings& settings = read.settings;
    const Options options = options_over(settings, command_line, argc, argv);

    ShotFolder shots;
    if (const std::string fault = shots.open(options.shots); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: cannot use the shots folder %s: %s\n",
                     utf8_text(options.shots).c_str(), fault.c_str());
        return usage;
    }
    // F12's pictures go to the --shots folder, or where the system keeps a
    // player's pictures if it has such a place; the shots folder otherwise.
    ShotFolder pictures;
    const ShotFolder* screenshots = &shots;
    if (const std::filesystem::path folder = default_screenshot_folder();
        !options.shots_given && !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (const std::string fault = pictures.open(folder); fault.empty())
            screenshots = &pictures;
        else
            std::fprintf(stderr, "vornlisk: cannot use %s for screenshots (%s); F12 writes them to %s\n",
                         utf8_text(folder).c_str(), fault.c_str(), utf8_text(options.shots).c_str());
    }
    std::optional<ScriptPlayer> script;
    if (options.script) {
        ParsedScript parsed = read_script_file(*options.script, shots);
        if (!parsed.ok()) {
            std::fprintf(stderr, "vornlisk: %s\n", parsed.error.c_str());
            return usage;
        }
        script.emplace(std::move(parsed.script), shots);
    }
    if (options.record && RecordingFile::refused(*options.record)) return usage;
    SdlSession sdl;
    if (!sdl.ready || !shows_a_window()) {
        std::fputs("vornlisk: no display available (set DISPLAY, or run with --headless --script FILE)\n",
                   stderr);
        return usage;
    }
    // Ours over SDL's, which would only queue a quit that a wait outside
    // the game never reads.
    catch_stop_signals();
    WindowView view;
    if (const std::string fault = view.open({options.scale, options.fullscreen, options.integer_scaling});
        !fault.empty()) {
        std::fprintf(stderr, "vornlisk: cannot open a window: %s\n", fault.c_str());
        return usage;
    }
    if (options.scale > view.opened_scale()) {
        // Named as the player gave it: the option, or the settings' line.
        const bool option = command_line.scale != 0;
        const std::string given = option
                                      ? "--scale " + std::to_string(options.scale)
                                      : read.scale_line + ": window.scale: " + std::to_string(options.scale);
        const std::string opened = view.opened_scale() <= 0 ? "less than 640x480"
                                   : option                 ? "--scale " + std::to_string(view.opened_scale())
                                                            : "scale " + std::to_string(view.opened_scale());
        std::fprintf(stderr, "vornlisk: %s does not fit the screen; the window opens at %s\n", given.c_str(),
                     opened.c_str());
    }
    // The other player next, with the window showing what it waits for.
    NetSession session;
    if (options.network()) {
        WaitingScreen waiting(view);
        session = open_net_session(options, waiting);
        if (!session.link) return session.exit_status;
    }
    // Created only once the window is there, so that a run without a
    // display leaves no empty recording behind.
    RecordingFile recording;
    if (options.record && !recording.open(*options.record)) return usage;

    SDL_StartTextInput();
    AudioOutput audio;
    if (!options.mute) audio.open();

    std::optional<Lockstep> lockstep;
    if (session.link)
        lockstep.emplace(*session.link,
                         Lockstep::Settings{session.side, session.input_delay_ms, session.adapt_delay},
                         recording.recorder());
    audio.set_volume(settings.volume_percent);
    std::optional<ComputerInput> computer;
    if (options.computer != ComputerSeats::None)
        computer.emplace(options.computer, options.computer_level,
                         options.computer_seed.value_or(seed_from_wall_clock()));
    SdlHost host(view, audio, *screenshots, recording.recorder(), script ? &*script : nullptr, settings,
                 lockstep ? &*lockstep : nullptr, computer ? &*computer : nullptr);
    MachineOptions machine =
        session.link ? network_machine_options(options, session.game) : machine_options(options);
    machine.audio = audio.is_open();
    int status = run_game(host, machine);
    // The game was played, its record lost.
    if (!recording.finish() && status == static_cast<int>(ExitStatus::Normal))
        status = static_cast<int>(ExitStatus::Error);
    // A scripted run never waits for a person; without a box, stderr has it.
    if (status == static_cast<int>(ExitStatus::Error) && !script) show_error_box(view, host.ending_notes());
    return status;
}

}  // namespace vornlisk
