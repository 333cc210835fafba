// The page's entry points: the page starts a game with vornlisk_run and, while
// the game waits for a frame, hands its events to the running host.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/computer_input.h"
#include "host/common/game_run.h"
#include "host/common/options.h"
#include "host/common/script.h"
#include "host/common/waiting.h"
#include "host/net/drive_hash.h"
#include "host/net/handshake.h"
#include "host/net/net_options.h"
#include "host/net/room_session.h"
#include "host/web/download_names.h"
#include "host/web/page_calls.h"
#include "host/web/page_websocket.h"
#include "host/web/web_host.h"
#include "platform/program_end.h"

namespace vornlisk {
namespace {

constexpr int usage = static_cast<int>(ExitStatus::Usage);

// The running game's host, and after it has ended the last one, whose
// recording the page may still save.
std::unique_ptr<WebHost> current_host;
bool running = false;
// The page's screenshots so far, over every game: their names go on.
int screenshots_taken = 0;

// The player left the page's wait for the other player (vornlisk_quit).
bool left_waiting = false;

// The wait for the room on the page: it shows each line, and ends when the
// player leaves.
class PageWaiting : public Waiting {
public:
    void show(std::string_view what) override { vornlisk_page_waiting(std::string(what).c_str()); }
    bool go_on() override { return !left_waiting; }
};

// A game in a room: the host is already made, so that the page's events
// have somewhere to go while the room is waited for.
int run_in_room(const Options& options) {
    left_waiting = false;
    PageWaiting waiting;
    const Welcome offered = offered_game(options, own_identity(drive_a_hash(options.drive_a)));
    NetSession session =
        room_session(*options.room, offered, options.input_delay_ms, waiting, open_page_websocket);
    if (!session.link) return session.exit_status;
    vornlisk_page_room_side(session.side == NetSide::Host ? 0 : 1);
    Lockstep lockstep(*session.link, {session.side, session.input_delay_ms, session.adapt_delay},
                      current_host->recorder());
    current_host->play_online(lockstep);
    MachineOptions machine = network_machine_options(options, session.game);
    machine.audio = !options.mute;
    return run_game(*current_host, machine);
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The options given one a line, as the command line would give them.
ParsedOptions parse_arguments(std::string_view arguments) {
    std::vector<std::string> words = split_lines(arguments);
    words.insert(words.begin(), "vornlisk");
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    return parse_options(static_cast<int>(argv.size()), argv.data());
}

int run(std::string_view arguments) {
    const ParsedOptions parsed = parse_arguments(arguments);
    if (!parsed.ok()) {
        std::fprintf(stderr, "vornlisk: %s\n", parsed.error.c_str());
        return usage;
    }
    std::optional<Script> script;
    if (parsed.options.script) {
        ParsedScript read = read_script_text(*parsed.options.script);
        if (read.ok()) read.error = download_name_fault(read.script, parsed.options.script->string());
        if (!read.ok()) {
            std::fprintf(stderr, "vornlisk: %s\n", read.error.c_str());
            return usage;
        }
        script = std::move(read.script);
    }
    std::optional<ComputerInput> computer;
    if (parsed.options.computer != ComputerSeats::None)
        computer.emplace(parsed.options.computer, parsed.options.computer_level,
                         parsed.options.computer_seed.value_or(seed_from_wall_clock()));
    current_host = std::make_unique<WebHost>(std::move(script), screenshots_taken, std::move(computer));
    if (parsed.options.room) return run_in_room(parsed.options);
    MachineOptions machine = machine_options(parsed.options);
    machine.audio = !parsed.options.mute;
    return run_game(*current_host, machine);
}

}  // namespace
}  // namespace vornlisk

extern "C" {

// Plays a game with the command-line options given one a line; returns its
// exit status once it has ended. One game runs at a time.
EMSCRIPTEN_KEEPALIVE int vornlisk_run(const char* arguments) {
    if (vornlisk::running) return vornlisk::usage;
    vornlisk::running = true;
    int status = 0;
    try {
        status = vornlisk::run(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornlisk: %s\n", error.what());
        status = static_cast<int>(vornlisk::ExitStatus::Error);
    }
    vornlisk::running = false;
    return status;
}

// What is wrong with the options given one a line, or an empty text: the
// page checks its address's parameters before it offers to play.
EMSCRIPTEN_KEEPALIVE const char* vornlisk_option_fault(const char* arguments) {
    static std::string fault;
    fault = vornlisk::parse_arguments(arguments).error;
    return fault.c_str();
}

// A key-down of the page; 1 when the game took it.
EMSCRIPTEN_KEEPALIVE int vornlisk_key_down(const char* code, const char* key, int ctrl, int alt, int repeat) {
    if (!vornlisk::running) return 0;
    return vornlisk::current_host->key_down({code, key, ctrl != 0, alt != 0, repeat != 0}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void vornlisk_key_up(const char* code) {
    if (vornlisk::running) vornlisk::current_host->key_up(code);
}

// The page lost the keyboard (another window, a hidden tab).
EMSCRIPTEN_KEEPALIVE void vornlisk_release_keys() {
    if (vornlisk::running) vornlisk::current_host->release_keys();
}

// The mouse at (x, y) over a picture shown width x height page pixels.
EMSCRIPTEN_KEEPALIVE void vornlisk_mouse(double x, double y, double width, double height, int buttons) {
    if (vornlisk::running) vornlisk::current_host->mouse(x, y, width, height, buttons);
}

// A finger on the picture, down (or moving) or up.
EMSCRIPTEN_KEEPALIVE void vornlisk_touch(double x, double y, double width, double height, int down) {
    if (vornlisk::running) vornlisk::current_host->touch(x, y, width, height, down != 0);
}

// Which mage the page's controls and its first and second gamepad steer:
// 0 KALDREN, 1 BRYX.
EMSCRIPTEN_KEEPALIVE void vornlisk_steer(int controls, int first_pad, int second_pad) {
    const auto mage = [](int m) { return m == 1 ? vornlisk::Duellist::Bryx : vornlisk::Duellist::Kaldren; };
    if (vornlisk::running) vornlisk::current_host->steer(mage(controls), mage(first_pad), mage(second_pad));
}

// An on-screen control down or up: 0 Up, 1 Down, 2 Left, 3 Right, 4 Next
// spell, 5 Cast.
EMSCRIPTEN_KEEPALIVE void vornlisk_control(int action, int down) {
    if (vornlisk::running && action >= 0 && action <= static_cast<int>(vornlisk::DuelAction::Cast))
        vornlisk::current_host->control(static_cast<vornlisk::DuelAction>(action), down != 0);
}

// The Yes or No button at the play-again question.
EMSCRIPTEN_KEEPALIVE void vornlisk_answer(int yes) {
    if (vornlisk::running) vornlisk::current_host->answer(yes != 0);
}

// A gamepad's button (0 Up, 1 Down, 2 Left, 3 Right, 4 south, 5 east,
// 6 west, 7 any other) or left stick axis (0 across, 1 down) on pad 0 or 1;
// a pad gone.
EMSCRIPTEN_KEEPALIVE void vornlisk_pad_button(int pad, int button, int down) {
    if (vornlisk::running && button >= 0 && button <= static_cast<int>(vornlisk::PadButton::Other))
        vornlisk::current_host->pad_button(pad, static_cast<vornlisk::PadButton>(button), down != 0);
}

EMSCRIPTEN_KEEPALIVE void vornlisk_pad_axis(int pad, int axis, double value) {
    if (vornlisk::running && (axis == 0 || axis == 1))
        vornlisk::current_host->pad_axis(pad, axis == 0 ? vornlisk::PadAxis::LeftX : vornlisk::PadAxis::LeftY,
                                         value);
}

EMSCRIPTEN_KEEPALIVE void vornlisk_pad_gone(int pad) {
    if (vornlisk::running) vornlisk::current_host->pad_gone(pad);
}

EMSCRIPTEN_KEEPALIVE void vornlisk_screenshot() {
    if (vornlisk::running) vornlisk::current_host->screenshot();
}

// The player leaves the game, as by closing the window.
EMSCRIPTEN_KEEPALIVE void vornlisk_quit() {
    vornlisk::left_waiting = true;
    if (vornlisk::running) vornlisk::current_host->quit();
}

// The last game's input as a script; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vornlisk_recording() {
    static std::string text;
    text = vornlisk::current_host ? vornlisk::current_host->recording() : std::string();
    return text.c_str();
}

// The page's WebSocket to the room server: opened, a message, closed.
EMSCRIPTEN_KEEPALIVE void vornlisk_socket_opened() { vornlisk::page_socket_opened(); }

EMSCRIPTEN_KEEPALIVE void vornlisk_socket_binary(const std::uint8_t* bytes, int size) {
    if (size >= 0) vornlisk::page_socket_binary(bytes, static_cast<std::size_t>(size));
}

EMSCRIPTEN_KEEPALIVE void vornlisk_socket_text(const char* text) { vornlisk::page_socket_text(text); }

EMSCRIPTEN_KEEPALIVE void vornlisk_socket_closed(int code, const char* reason, int opened) {
    vornlisk::page_socket_closed(code, reason, opened != 0);
}

// The tab was hidden or shown: online, both sides pause meanwhile.
EMSCRIPTEN_KEEPALIVE void vornlisk_hidden(int hidden) {
    if (vornlisk::running) vornlisk::current_host->set_hidden(hidden != 0);
}
}
