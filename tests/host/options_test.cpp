/*
 * Hands command lines to parse_options and checks either the options that come out or the text of
 * the error. Accepted values are followed in places into machine_options, which turns them into
 * the settings of the machine. Values can also come in as a start, as they do from a settings
 * file, and the command line is then laid over them. The tests cover plain values and their
 * limits, options that exclude or need each other, the spellings of network addresses, and the
 * help text.
 */
#include "host/common/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornlisk {
namespace {

// The parser expects the program's name as the first argument, as main() gets it, so it is put in
// front. The list is taken by value, so the insertion leaves the caller's copy alone.
ParsedOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vornlisk");
    return parse_options(static_cast<int>(args.size()), args.data());
}

TEST(Options, defaults_without_arguments) {
    const ParsedOptions parsed = parse({});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Options& o = parsed.options;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.speed_percent, 100);
    // Noon, counted in seconds from midnight: 43200.
    EXPECT_EQ(o.start_of_day_seconds, 12 * 3600);
    // Beside the folder of the running binary (the tests' own, here).
    EXPECT_EQ(o.drive_a, std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                             "share/vornlisk/drive_a");
    // Not given is told apart from an empty name: the option holds no value at all.
    EXPECT_FALSE(o.audio_out);
    EXPECT_EQ(o.shots, ".");
    EXPECT_FALSE(o.no_mouse);
    EXPECT_EQ(o.scale, 0);  // the largest that fits the screen
}

// Several values are the highest allowed: speed 100000, scale 10 and the last second of the day.
// The refused neighbours of these are among the unusable command lines below.
TEST(Options, every_option_is_taken) {
    const ParsedOptions parsed =
        parse({"--headless", "--script", "s.txt", "--drive-a", "/tmp/a", "--speed", "100000", "--clock",
               "23:59:59", "--audio-out", "o.wav", "--shots", "pictures", "--no-mouse", "--scale", "10",
               "--fullscreen", "--integer-scaling", "--mute"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Options& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.drive_a, "/tmp/a");
    EXPECT_EQ(o.speed_percent, 100000);
    EXPECT_EQ(o.start_of_day_seconds, 23 * 3600 + 59 * 60 + 59);
    EXPECT_EQ(o.audio_out, "o.wav");
    EXPECT_EQ(o.shots, "pictures");
    EXPECT_TRUE(o.no_mouse);
    EXPECT_EQ(o.scale, 10);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.integer_scaling);
    EXPECT_TRUE(o.mute);
    // A recording is of a window's session: it goes without --headless.
    EXPECT_EQ(parse({"--record", "r.txt"}).options.record, "r.txt");

    // The options carry over to the machine under partly turned names: --no-mouse becomes
    // mouse_present = false, and the clock stays in seconds, 23:59:59 being 82800 + 3540 + 59 =
    // 86399.
    const MachineOptions machine = machine_options(o);
    EXPECT_EQ(machine.speed_percent, 100000);
    EXPECT_EQ(machine.start_of_day_seconds, 86399);
    EXPECT_EQ(machine.drive_a, "/tmp/a");
    EXPECT_FALSE(machine.mouse_present);
    // Audio is on although --mute was given too, because a headless run with --audio-out needs the
    // sound for its file.
    EXPECT_TRUE(machine.audio);
}

TEST(Options, settings_file_options_are_taken) {
    const ParsedOptions parsed = parse({"--config", "my.toml", "--write-config"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.config, "my.toml");
    EXPECT_TRUE(parsed.options.write_config);
    // Without the options there is no file name and nothing is to be written.
    EXPECT_FALSE(parse({}).options.config);
    EXPECT_FALSE(parse({}).options.write_config);
}

// The settings file's values come in as the start; the command line wins.
TEST(Options, command_line_wins_over_the_start_values) {
    Options start;
    start.scale = 4;
    start.fullscreen = true;
    start.mute = true;
    // parse() takes no start values, so the arguments are built by hand here, program name
    // included.
    const std::vector<const char*> argv = {"vornlisk", "--scale", "3"};
    const ParsedOptions parsed = parse_options(static_cast<int>(argv.size()), argv.data(), start);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // Only the option on the command line changes. Scale goes from 4 to 3, fullscreen and mute
    // keep what the start gave them, and integer scaling, set by neither, stays off.
    EXPECT_EQ(parsed.options.scale, 3);
    EXPECT_TRUE(parsed.options.fullscreen);
    EXPECT_TRUE(parsed.options.mute);
    EXPECT_FALSE(parsed.options.integer_scaling);
}

TEST(Options, the_computer_plays_the_mage_named_at_its_level) {
    const Options none = parse({}).options;
    EXPECT_EQ(none.computer, ComputerSeats::None);
    EXPECT_EQ(none.computer_level, ComputerLevel::Normal);
    // The seed is optional, so one that was not given differs from a seed of 0.
    EXPECT_FALSE(none.computer_seed);
    // The seed is the highest one accepted, 2 to the power of 63 less 1; one more is refused
    // below. The two ways of giving a value, after a blank or after an equals sign, can be mixed
    // in one command line.
    const Options bryx =
        parse({"--computer", "bryx", "--computer-level=hard", "--computer-seed", "9223372036854775807"})
            .options;
    EXPECT_EQ(bryx.computer, ComputerSeats::Bryx);
    EXPECT_EQ(bryx.computer_level, ComputerLevel::Hard);
    EXPECT_EQ(bryx.computer_seed, 9223372036854775807u);
    EXPECT_EQ(parse({"--computer", "kaldren", "--computer-level", "easy"}).options.computer_level,
              ComputerLevel::Easy);
    EXPECT_EQ(parse({"--computer", "both"}).options.computer, ComputerSeats::Both);
    // A headless game against the computer is worth recording.
    EXPECT_TRUE(parse({"--headless", "--script", "s", "--computer", "bryx", "--record", "r"}).ok());
    // "none" wins over the settings file's mage, and is no network opponent.
    Options start;
    start.computer = ComputerSeats::Kaldren;
    // A mage and --host exclude each other, so this passes only if the conflict is judged after
    // the command line has replaced the start value.
    const std::vector<const char*> argv = {"vornlisk", "--computer", "none", "--host", "5000"};
    const ParsedOptions parsed = parse_options(static_cast<int>(argv.size()), argv.data(), start);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.computer, ComputerSeats::None);
}

// What follows the equals sign is taken as it is, blanks included. The fields of the clock may
// have a single digit, and 1 is the lowest speed.
TEST(Options, value_may_follow_an_equals_sign) {
    const ParsedOptions parsed = parse({"--speed=1", "--clock=0:0:0", "--script=a b.txt"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.speed_percent, 1);
    EXPECT_EQ(parsed.options.start_of_day_seconds, 0);
    EXPECT_EQ(parsed.options.script, "a b.txt");
}

// Four cases decide the sound: a headless run is silent unless it writes a WAV file, and a run
// with a window has sound unless it is muted.
TEST(Options, headless_sound_is_rendered_only_for_a_wav_file) {
    EXPECT_FALSE(machine_options(parse({"--headless", "--script", "s"}).options).audio);
    EXPECT_TRUE(
        machine_options(parse({"--headless", "--script", "s", "--audio-out", "a.wav"}).options).audio);
    EXPECT_TRUE(machine_options(parse({}).options).audio);
    EXPECT_FALSE(machine_options(parse({"--mute"}).options).audio);
}

// The fault is a piece of the expected message, not the whole of it, so a case can name just the
// part that matters.
struct BadCase {
    std::vector<const char*> args;
    const char* fault;
};

// A refused command line must give a message that holds the case's text. Later cases for the same
// option often shorten that text, since an earlier one has already checked the full wording.
TEST(Options, unusable_command_lines_name_the_fault) {
    // Many cases sit just past a limit: speed 0 and 100001, scale 0 and 11, port 65536, an input
    // delay of 1001, a seed of 2 to the power of 63, and a room name of 26 letters and 7 digits,
    // one more than the 32 allowed. Others have the right characters in the wrong shape, such as a
    // clock with two or four fields. The rest give options that cannot stand together, or one
    // without the other it needs.
    const BadCase cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"headless"}, "unknown option \"headless\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"-help"}, "unknown option \"-help\""},
        {{"-h=1"}, "unknown option \"-h=1\""},
        {{"--version=1"}, "--version takes no value"},
        {{"--script"}, "--script needs a value FILE"},
        {{"--speed"}, "--speed needs a value P"},
        {{"--speed", "0"}, "--speed needs a whole number from 1 to 100000, not \"0\""},
        {{"--speed", "100001"}, "from 1 to 100000"},
        {{"--speed", "fast"}, "not \"fast\""},
        {{"--speed", "50%"}, "not \"50%\""},
        {{"--speed", ""}, "not \"\""},
        {{"--scale", "11"}, "--scale needs a whole number from 1 to 10"},
        {{"--scale", "0"}, "--scale needs a whole number from 1 to 10"},
        {{"--clock", "24:00:00"}, "--clock needs a time of day HH:MM:SS, not \"24:00:00\""},
        {{"--clock", "12:60:00"}, "HH:MM:SS"},
        {{"--clock", "12:00:60"}, "HH:MM:SS"},
        {{"--clock", "12:00"}, "HH:MM:SS"},
        {{"--clock", "12:00:00:00"}, "HH:MM:SS"},
        {{"--clock", "-1:00:00"}, "HH:MM:SS"},
        {{"--clock", "12::00"}, "HH:MM:SS"},
        {{"--clock", "123:00:00"}, "HH:MM:SS"},
        {{"--drive-a", ""}, "--drive-a needs a folder"},
        {{"--shots="}, "--shots needs a folder"},
        {{"--script="}, "--script needs a file name"},
        {{"--audio-out", ""}, "--audio-out needs a file name"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--host", "65536"}, "--host needs [ADDRESS:]PORT with a port up to 65535, not \"65536\""},
        {{"--host", "-1"}, "--host needs [ADDRESS:]PORT"},
        {{"--host", "a b:5000"}, "--host needs [ADDRESS:]PORT"},
        {{"--host", ":5000"}, "--host needs [ADDRESS:]PORT"},
        {{"--join", "5000"}, "--join needs ADDRESS:PORT"},
        {{"--join", "127.0.0.1:0"}, "--join needs ADDRESS:PORT"},
        {{"--join", "127.0.0.1:"}, "--join needs ADDRESS:PORT"},
        {{"--host", "5000", "--join", "127.0.0.1:5000"}, "--host and --join exclude each other"},
        {{"--input-delay", "20"}, "--input-delay is for network play"},
        {{"--host", "5000", "--input-delay", "1001"}, "--input-delay needs a whole number from 0 to 1000"},
        {{"--headless", "--script", "s.txt", "--record", "r.txt"},
         "--record with --headless is for network play or --computer: a script alone has nothing to record"},
        {{"--room", "example.org/x", "--host", "5000"}, "--room excludes --host and --join"},
        {{"--join", "127.0.0.1:5000", "--room", "example.org/x"}, "--room excludes --host and --join"},
        {{"--room", "example.org"}, "--room needs SERVER/NAME"},
        {{"--room", "example.org/"}, "a room name of 1 to 32 letters"},
        {{"--room", "example.org/a_b"}, "a room name of 1 to 32 letters"},
        {{"--room", "example.org/abcdefghijklmnopqrstuvwxyz0123456"}, "a room name of 1 to 32 letters"},
        {{"--room", "/duel"}, "needs a server before the room's name"},
        {{"--room", "http://example.org/duel"}, "takes ws:// or wss:// servers"},
        {{"--room", "ex ample.org/duel"}, "is no host name or address"},
        {{"--room", "example.org:0/duel"}, "the port must be a whole number from 1 to 65535"},
        {{"--room", "example.org:65536/duel"}, "the port must be"},
        {{"--room", "example.org:/duel"}, "the port must be"},
        {{"--room", "example.org:+80/duel"}, "the port must be"},
        {{"--room", "[::1/duel"}, "needs its closing ]"},
        {{"--room", "[example]/duel"}, "is no IPv6 address"},
        {{"--room", "[::1]80/duel"}, "expected :PORT after the IPv6 address"},
        {{"--config", ""}, "--config needs a file name"},
        {{"--computer", "merlin"}, "--computer needs none, kaldren, bryx or both, not \"merlin\""},
        {{"--computer", "Bryx"}, "--computer needs none, kaldren, bryx or both"},
        {{"--computer"}, "--computer needs a value MAGE"},
        {{"--computer-level", "expert"}, "--computer-level needs easy, normal or hard, not \"expert\""},
        {{"--computer-seed", "-1"}, "--computer-seed needs a whole number from 0 to 9223372036854775807"},
        {{"--computer-seed", "9223372036854775808"}, "--computer-seed needs a whole number"},
        {{"--computer-seed", "x"}, "--computer-seed needs a whole number"},
        {{"--computer", "bryx", "--host", "5000"}, "--computer is not for network play"},
        {{"--join", "127.0.0.1:5000", "--computer", "kaldren"}, "--computer is not for network play"},
        {{"--computer", "both", "--host", "5000"}, "--computer is not for network play"},
        {{"--computer", "both", "--no-mouse"}, "--computer both needs the mouse"},
        {{"--write-config=yes"}, "--write-config takes no value"},
        {{"--headless", "--script", "s", "--config", "c.toml"}, "a headless run reads no settings file"},
    };
    for (const BadCase& c : cases) {
        const ParsedOptions parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok()) << c.args[0];
        // The message is printed on failure, because the first argument alone does not tell cases
        // of the same option apart.
        EXPECT_NE(parsed.error.find(c.fault), std::string::npos) << c.args[0] << " gave: " << parsed.error;
        // An error has to stay on one line.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

// The three spellings of a server, with and without a port; the name as typed.
TEST(Options, room_addresses_are_taken) {
    // A room address is split into the parts needed to connect, while server keeps the text before
    // the room's name as it was typed.
    struct Case {
        const char* text;
        bool secure;
        const char* host;
        int port;
        const char* server;
    };
    const Case cases[] = {
        {"example.org/Duel-7", false, "example.org", 8027, "example.org"},
        {"ws://example.org:80/Duel-7", false, "example.org", 80, "ws://example.org:80"},
        {"wss://play.example.org/Duel-7", true, "play.example.org", 8027, "wss://play.example.org"},
        {"wss://127.0.0.1:65535/Duel-7", true, "127.0.0.1", 65535, "wss://127.0.0.1:65535"},
        {"ws://[::1]:9000/Duel-7", false, "::1", 9000, "ws://[::1]:9000"},
        {"[fe80::1]/Duel-7", false, "fe80::1", 8027, "[fe80::1]"},
    };
    for (const Case& c : cases) {
        // --input-delay is refused outside network play, so its being accepted here also shows
        // that a room counts as such.
        const ParsedOptions parsed = parse({"--room", c.text, "--input-delay", "30"});
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
        // Stops the test before the optional is dereferenced in the next line.
        ASSERT_TRUE(parsed.options.room) << c.text;
        const RoomAddress& room = *parsed.options.room;
        EXPECT_EQ(room.secure, c.secure) << c.text;
        EXPECT_EQ(room.host, c.host) << c.text;
        EXPECT_EQ(room.port, c.port) << c.text;
        EXPECT_EQ(room.server, c.server) << c.text;
        // The name keeps its capitals, its digit and its hyphen, and the path puts it behind
        // /room/ unchanged.
        EXPECT_EQ(room.name, "Duel-7") << c.text;
        EXPECT_EQ(room.path(), "/room/Duel-7") << c.text;
        EXPECT_TRUE(parsed.options.network());
        EXPECT_EQ(parsed.options.input_delay_ms, 30);
    }
}

TEST(Options, short_and_long_spellings_of_help_and_version) {
    // Both flags are checked in each case, so an option that set the wrong one, or one too many,
    // would be noticed.
    struct Case {
        std::vector<const char*> args;
        bool help;
        bool version;
    };
    // Asking for help or the version lifts the demand that --headless comes with a script. Parsing
    // does not stop at the first of them: --version followed by -h sets both.
    const Case cases[] = {
        {{"-h"}, true, false},
        {{"--help"}, true, false},
        {{"--version"}, false, true},
        {{"--headless", "--version"}, false, true},  // needs no script
        {{"--version", "-h"}, true, true},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = parse(c.args);
        ASSERT_TRUE(parsed.ok()) << c.args[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.options.help, c.help) << c.args[0];
        EXPECT_EQ(parsed.options.version, c.version) << c.args[0];
    }
}

// --host may leave out the address, which then stays empty, and takes port 0; --join needs both an
// address and a port from 1 up, as the refused cases above show.
TEST(Options, network_play_takes_its_endpoints) {
    struct NetCase {
        std::vector<const char*> args;
        std::string address;
        int port;
    };
    const NetCase cases[] = {
        {{"--host", "5000"}, "", 5000},
        {{"--host", "0"}, "", 0},
        {{"--host", "127.0.0.1:65535"}, "127.0.0.1", 65535},
        {{"--host=localhost:7"}, "localhost", 7},
        {{"--join", "192.0.2.1:5000"}, "192.0.2.1", 5000},
        {{"--join", "my-friend.example:1"}, "my-friend.example", 1},
    };
    for (const NetCase& c : cases) {
        const ParsedOptions parsed = parse(c.args);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        // A case gives one of the two options, so whichever holds a value is the endpoint to
        // check. The assertion that follows must come before the endpoint is dereferenced.
        const auto& endpoint = parsed.options.host ? parsed.options.host : parsed.options.join;
        ASSERT_TRUE(endpoint) << c.args[0];
        EXPECT_EQ(endpoint->address, c.address) << c.args[1];
        EXPECT_EQ(endpoint->port, c.port) << c.args[1];
    }
    // A delay of 0 is a value in its own right. The option is empty when it was not given, and the
    // two must not be mixed up by testing the number instead of the optional.
    const ParsedOptions fixed = parse({"--join", "127.0.0.1:9", "--input-delay", "0"});
    ASSERT_TRUE(fixed.ok()) << fixed.error;
    EXPECT_EQ(fixed.options.input_delay_ms, 0);
    EXPECT_FALSE(parse({"--host", "9"}).options.input_delay_ms);
}

TEST(Options, help_lists_every_option) {
    // Help is given even though --headless stands there without its script.
    EXPECT_TRUE(parse({"--help", "--headless"}).options.help);
    const std::string help = help_text();
    // The names are searched together with the words for their values, so a change to either in
    // the help text has to be made here as well.
    for (const char* name : {"-h, --help",          "--version",
                             "--headless",          "--script FILE",
                             "--drive-a DIR",       "--speed P",
                             "--clock HH:MM:SS",    "--audio-out FILE.wav",
                             "--shots DIR",         "--no-mouse",
                             "--scale N",           "--fullscreen",
                             "--integer-scaling",   "--mute",
                             "--record FILE",       "--host [ADDRESS:]PORT",
                             "--join ADDRESS:PORT", "--room SERVER/NAME",
                             "--input-delay MS",    "--config FILE",
                             "--write-config"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    for (const char* hotkey : {"Alt+Enter", "F11", "F12", "Pause"})
        EXPECT_NE(help.find(hotkey), std::string::npos) << hotkey;
    // Counts line ends, so a last line without one would not be counted. A new line in the help
    // text may therefore mean shortening or joining others to stay within 24.
    int lines = 0;
    for (char c : help) lines += c == '\n';
    EXPECT_LE(lines, 24);  // one screen
}

}  // namespace
}  // namespace vornlisk
