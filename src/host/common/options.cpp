/*
 * Turns the command line into an Options value, driven by one table of rules that also yields the
 * help text. parse_options finds the rule for an argument, takes its value from the same argument
 * or the next, and lets the rule's apply function store it or return a complaint. Once the
 * arguments are read, it checks the combinations that no single rule can judge. The first fault
 * found is the one reported. machine_options then picks out what the machine needs from the
 * result.
 */
#include "host/common/options.h"

#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "host/common/integer_text.h"
#include "platform/os_services.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace {

// Reads "HH:MM:SS" (one or two digits each) as seconds since midnight.
std::optional<std::int64_t> parse_clock(std::string_view text) {
    // Each pass folds one field into the total: "12:34:56" gives 12, then 754, then 45296.
    std::int64_t seconds = 0;
    constexpr std::int64_t limits[] = {23, 59, 59};
    for (int field = 0; field < 3; ++field) {
        // The last field takes all the remaining text, so a third colon cannot slip through: in
        // "12:34:56:7" it would be "56:7", which is too long.
        const std::size_t colon = field < 2 ? text.find(':') : text.size();
        if (colon == std::string_view::npos || colon > 2) return std::nullopt;
        const auto value = parse_integer_in_range(text.substr(0, colon), 0, limits[field]);
        // An empty field has already failed the integer parse, so text[0] exists when it is read.
        // The sign test turns away "-0", which the range would accept.
        if (!value || text[0] == '-') return std::nullopt;
        seconds = seconds * 60 + *value;
        // The last field has no colon after it, and removing one character more than the text
        // holds would be undefined.
        text.remove_prefix(colon < text.size() ? colon + 1 : colon);
    }
    return seconds;
}

// One row of the option table, read by both parse_options and help_text. An empty value_name makes
// the parser refuse a value; any other makes it demand one.
struct OptionRule {
    std::string_view name;
    std::string_view value_name;  // empty for a flag
    std::string_view help;
    // Stores the value; returns what is wrong with it, or an empty text.
    std::function<std::string(Options&, std::string_view)> apply;
    // In the help, on the line of the option before, whose help this one's replaces.
    bool shares_line = false;
};

// The member pointer is captured by value, so the returned function works on whichever Options it
// is given. The text is ignored, since parse_options has already refused a value for a flag.
std::function<std::string(Options&, std::string_view)> flag(bool Options::*field) {
    return [field](Options& options, std::string_view) {
        options.*field = true;
        return std::string();
    };
}

// An empty value, as in "--script=", has to be refused here, because parse_options counts it as
// given.
std::function<std::string(Options&, std::string_view)> path(
    std::optional<std::filesystem::path> Options::*field) {
    return [field](Options& options, std::string_view value) {
        if (value.empty()) return std::string("needs a file name");
        options.*field = utf8_path(value);
        return std::string();
    };
}

// Unlike path, this writes a plain path and not an optional one, so the field itself cannot tell
// whether the option was given.
std::function<std::string(Options&, std::string_view)> folder(std::filesystem::path Options::*field) {
    return [field](Options& options, std::string_view value) {
        if (value.empty()) return std::string("needs a folder");
        options.*field = utf8_path(value);
        return std::string();
    };
}

// Both bounds must fit an int, since the number is narrowed after the range check. With the range
// 1 to 10, "11" returns the message and leaves the field as it was.
std::function<std::string(Options&, std::string_view)> integer(int Options::*field, std::int64_t min,
                                                               std::int64_t max) {
    return [field, min, max](Options& options, std::string_view value) {
        const auto number = parse_integer_in_range(value, min, max);
        if (!number)
            return "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                   ", not \"" + std::string(value) + "\"";
        options.*field = static_cast<int>(*number);
        return std::string();
    };
}

// The short spellings: each stands for the long option it names.
constexpr std::pair<std::string_view, std::string_view> short_options[] = {{"-h", "--help"}};

// A name without a short spelling comes back unchanged, so the result views either a literal of
// the table or the caller's text.
std::string_view long_name_of(std::string_view name) {
    for (const auto& [short_name, long_name] : short_options)
        if (name == short_name) return long_name;
    return name;
}

// The parser decides what is accepted, while the field decides which form the message names, so
// the two must be passed as a matching pair.
std::function<std::string(Options&, std::string_view)> endpoint(
    std::optional<NetEndpoint> Options::*field, std::optional<NetEndpoint> (*parse)(std::string_view)) {
    return [field, parse](Options& options, std::string_view value) {
        const auto parsed = parse(value);
        if (!parsed)
            return "needs " + std::string(field == &Options::host ? "[ADDRESS:]PORT" : "ADDRESS:PORT") +
                   " with a port up to 65535, not \"" + std::string(value) + "\"";
        options.*field = *parsed;
        return std::string();
    };
}

// Built at the first call and kept from then on, so a pointer to a rule stays valid. Order counts:
// the help prints the rules as they stand here, and a rule with shares_line must directly follow
// the one whose line it joins.
const std::vector<OptionRule>& option_rules() {
    static const std::vector<OptionRule> rules = {
        {"--help", "", "show this list and exit", flag(&Options::help)},
        {"--version", "", "show this list (--version: the version) and exit", flag(&Options::version), true},
        {"--headless", "", "run without a window, driven by --script", flag(&Options::headless)},
        {"--script", "FILE", "the input script to play (see vornlisk(6))", path(&Options::script)},
        {"--drive-a", "DIR", "the folder that stands for drive A: (default: the bundled sprites)",
         folder(&Options::drive_a)},
        {"--speed", "P", "machine speed in percent, 1 to 100000 (default 100)",
         integer(&Options::speed_percent, 1, 100000)},
        {"--clock", "HH:MM:SS", "time of day at start (default 12:00:00)",
         [](Options& options, std::string_view value) {
             const auto seconds = parse_clock(value);
             if (!seconds) return "needs a time of day HH:MM:SS, not \"" + std::string(value) + "\"";
             options.start_of_day_seconds = *seconds;
             return std::string();
         }},
        {"--audio-out", "FILE.wav", "write all sound to a 16-bit PCM WAV file", path(&Options::audio_out)},
        {"--shots", "DIR",
         "the folder that shots and screenshots go to (default: the current one; F12 on Windows: "
         "Pictures\\Vornlisk)",
         [](Options& options, std::string_view value) {
             // Notes that the folder was named, which the path alone cannot show when it equals
             // the default. folder() is then built and called on the spot, so that its check for
             // an empty value applies here too.
             options.shots_given = true;
             return folder(&Options::shots)(options, value);
         }},
        {"--no-mouse", "", "run without a mouse driver", flag(&Options::no_mouse)},
        {"--host", "[ADDRESS:]PORT",
         "network play: wait for the other player on this UDP port (0: any free one)",
         endpoint(&Options::host, parse_host_endpoint)},
        {"--join", "ADDRESS:PORT", "network play: join the game of the player at ADDRESS",
         endpoint(&Options::join, parse_join_endpoint)},
        {"--room", "SERVER/NAME",
         "network play in a room of a room server (ws://, wss:// or HOST[:PORT]); the first in it hosts",
         [](Options& options, std::string_view value) {
             ParsedRoomAddress parsed = parse_room_address(value);
             if (!parsed.ok()) return parsed.error;
             options.room = std::move(parsed.address);
             return std::string();
         }},
        {"--input-delay", "MS",
         "network play: fix the input delay, 0 to 1000 ms (default: from the round trip)",
         [](Options& options, std::string_view value) {
             const auto number = parse_integer_in_range(value, 0, 1000);
             if (!number) return "needs a whole number from 0 to 1000, not \"" + std::string(value) + "\"";
             options.input_delay_ms = static_cast<int>(*number);
             return std::string();
         }},
        {"--computer", "MAGE", "the computer plays MAGE: none, kaldren, bryx or both (a demo); default none",
         [](Options& options, std::string_view value) {
             const auto seats = seats_named(value);
             if (!seats) return "needs none, kaldren, bryx or both, not \"" + std::string(value) + "\"";
             options.computer = *seats;
             return std::string();
         }},
        {"--computer-level", "LEVEL", "how well the computer plays: easy, normal or hard (default normal)",
         [](Options& options, std::string_view value) {
             const auto level = level_named(value);
             if (!level) return "needs easy, normal or hard, not \"" + std::string(value) + "\"";
             options.computer_level = *level;
             return std::string();
         }},
        {"--computer-seed", "N",
         "the seed of the computer's choices, 0 to 2^63-1 (default: the clock; 1 headless)",
         [](Options& options, std::string_view value) {
             const auto number = parse_integer_in_range(value, 0, std::numeric_limits<std::int64_t>::max());
             // The sign test refuses "-0", which would parse as 0. The parser works in signed
             // 64-bit numbers, which is why the range ends at 2^63-1 although the field is
             // unsigned.
             if (!number || value.starts_with('-'))
                 return "needs a whole number from 0 to 9223372036854775807, not \"" + std::string(value) +
                        "\"";
             options.computer_seed = static_cast<std::uint64_t>(*number);
             return std::string();
         }},
        {"--scale", "N", "window: N times 640x480, 1 to 10 (default: the largest that fits)",
         integer(&Options::scale, 1, 10)},
        {"--fullscreen", "", "window: start in full screen", flag(&Options::fullscreen)},
        {"--integer-scaling", "", "window: whole multiples of the rows, crisp, still 4:3",
         flag(&Options::integer_scaling)},
        {"--mute", "", "window: play no sound", flag(&Options::mute)},
        {"--record", "FILE",
         "window, network or computer play: write the input as a script that replays the game",
         path(&Options::record)},
        {"--config", "FILE", "window: the settings file (default ~/.config/vornlisk/vornlisk.toml)",
         path(&Options::config)},
        {"--write-config", "", "write the default settings file (or --config FILE) and exit",
         flag(&Options::write_config)},
    };
    return rules;
}

}  // namespace

// The bundled sprite files are found from the running program's own file:
// beside it in the Windows zip, in the data folder beside its bin/ folder
// where it is installed (or in the build tree, laid out as installed).
std::filesystem::path default_drive_a() {
    // Passing an error code keeps current_path from throwing. If it fails, the folder is empty and
    // the result becomes a relative path.
    std::error_code error;
    const std::filesystem::path program = os::program_path();
    const std::filesystem::path program_folder =
        program.empty() ? std::filesystem::current_path(error) : program.parent_path();
#ifdef VORNLISK_DRIVE_A_BESIDE_PROGRAM
    return program_folder / "drive_a";
#else
    // For a program at /usr/bin/vornlisk the program folder is /usr/bin, its parent /usr, and the
    // result /usr/share/vornlisk/drive_a.
    return program_folder.parent_path() / "share" / "vornlisk" / "drive_a";
#endif
}

// VORNLISK_VERSION must be a string literal, because it is joined to its neighbours at compile
// time.
std::string version_text() { return "vornlisk " VORNLISK_VERSION "\n"; }

// Works on a copy of start, so whatever the command line does not name keeps the value it had
// there, and a later value replaces an earlier one. On a fault the options stored so far stay in
// the result beside the error, so a caller must look at error before using them.
ParsedOptions parse_options(int argc, const char* const* argv, const Options& start) {
    ParsedOptions parsed;
    parsed.options = start;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        std::string_view name = long_name_of(argument);
        std::optional<std::string_view> value;
        // "--speed=50" gives the name "--speed" and the value "50". The first equals sign splits,
        // so later ones stay in the value. A short spelling is not split: "-h=1" is looked up
        // whole and is unknown.
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != argument.npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionRule* rule = nullptr;
        // The search runs to the end of the table, so of two rules with the same name the later
        // would win.
        for (const OptionRule& candidate : option_rules())
            if (candidate.name == name) rule = &candidate;
        if (rule == nullptr) {
            parsed.error = "unknown option \"" + std::string(argument) + "\" (see --help)";
            return parsed;
        }
        // An empty value counts as well: "--mute=" is refused, because value is set although its
        // text is empty.
        if (rule->value_name.empty() && value) {
            parsed.error = std::string(name) + " takes no value";
            return parsed;
        }
        if (!rule->value_name.empty() && !value) {
            if (i + 1 == argc) {
                parsed.error = std::string(name) + " needs a value " + std::string(rule->value_name);
                return parsed;
            }
            // The next argument is taken whatever it looks like, so a value may begin with a dash.
            // Advancing i keeps it from being read as an option in the next pass.
            value = argv[++i];
        }
        // Flags and options with values share one signature, so a flag arrives here with an empty
        // text in place of its missing value.
        if (std::string fault = rule->apply(parsed.options, value.value_or("")); !fault.empty()) {
            parsed.error = std::string(name) + " " + fault;
            return parsed;
        }
    }
    const Options& options = parsed.options;
    // These three need no runnable game, so the combinations are not checked: "--help --headless"
    // passes without a script. Faults in single arguments have already returned above.
    if (options.help || options.version || options.write_config) return parsed;
    // Only the first broken rule is reported, so the order of the branches decides: with
    // --headless, --host and --join but no script, the message is about the script.
    if (options.headless && !options.script)
        parsed.error = "--headless needs --script FILE";
    else if (options.host && options.join)
        parsed.error = "--host and --join exclude each other: one side hosts, the other joins";
    else if (options.room && (options.host || options.join))
        parsed.error = "--room excludes --host and --join: in a room the first to come hosts";
    else if (options.input_delay_ms && !options.network())
        parsed.error = "--input-delay is for network play (--host, --join or --room)";
    // Each side of a network game is a person.
    else if (options.computer != ComputerSeats::None && options.network())
        parsed.error = "--computer is not for network play: each side is played by a person";
    // The demo leaves the menu by a click.
    else if (options.computer == ComputerSeats::Both && options.no_mouse)
        parsed.error = "--computer both needs the mouse: without it the menu cannot be left";
    // What --record writes is what a person does: a headless run of a script
    // alone has nothing to record, while network play records both sides.
    else if (options.headless && options.record && !options.network() &&
             options.computer == ComputerSeats::None)
        parsed.error =
            "--record with --headless is for network play or --computer: a script alone has nothing to "
            "record";
    else if (options.headless && options.config)
        parsed.error = "--config is for the window: a headless run reads no settings file";
    return parsed;
}

std::string help_text() {
    // One screen of 24 lines: the usage and the window's keys share the first
    // (vornlisk(6) says what the keys do), and so do --help and --version.
    std::string text = "Usage: vornlisk [options]   window keys: Alt+Enter, F11 (held), F12, Pause\n";
    std::vector<std::pair<std::string, std::string_view>> lines;  // the options, what they do
    for (const OptionRule& rule : option_rules()) {
        // Six spaces are as wide as "  -h, ", so the long names line up whether or not a short
        // spelling stands before them.
        std::string left = "      ";
        for (const auto& [short_name, long_name] : short_options)
            if (long_name == rule.name) left = "  " + std::string(short_name) + ", ";
        left += rule.name;
        if (!rule.value_name.empty()) left += " " + std::string(rule.value_name);
        // --version joins the line of --help, which becomes "  -h, --help, --version" with the
        // text of --version's rule.
        if (rule.shares_line && !lines.empty())
            lines.back() = {lines.back().first + ", " + std::string(rule.name), rule.help};
        else
            lines.emplace_back(left, rule.help);
    }
    for (auto& [left, help] : lines) {
        // Help starts at column 30, or one space after a longer left part. The 28 characters of
        // "--computer-level LEVEL" with its indent get two spaces.
        left.resize(std::max<std::size_t>(left.size() + 1, 30), ' ');
        text += left + std::string(help) + "\n";
    }
    return text;
}

MachineOptions machine_options(const Options& options) {
    MachineOptions machine;
    machine.speed_percent = options.speed_percent;
    machine.start_of_day_seconds = options.start_of_day_seconds;
    machine.drive_a = options.drive_a;
    machine.mouse_present = !options.no_mouse;
    // A WAV file needs the sound made even when nobody hears it: --headless with --audio-out gives
    // true, while --headless or --mute without it gives false.
    machine.audio = options.audio_out.has_value() || (!options.headless && !options.mute);
    return machine;
}

}  // namespace vornlisk
