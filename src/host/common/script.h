#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/shot_folder.h"
#include "platform/keyboard_buffer.h"

namespace vornlisk {

// One thing a script does at a virtual time. `wait` lines only move the time
// on; `type` becomes one Key command per character.
struct ScriptCommand {
    enum class Kind { Key, Mouse, Shot, Quit };
    Kind kind = Kind::Quit;
    std::int64_t at_ns = 0;
    int line = 0;
    KeyPress key;                   // Key
    int x = 0, y = 0, buttons = 0;  // Mouse
    std::string shot_name;          // Shot: a name in the shots folder
};

// A whole script, read before the game starts. It has run out once every
// command has run and end_ns (the sum of its waits) has passed.
struct Script {
    std::vector<ScriptCommand> commands;
    std::int64_t end_ns = 0;
};

// The script or what is wrong with it: "script NAME line N: ..." (without the
// "vornlisk: " prefix); an unusable script exits with status 2.
struct ParsedScript {
    Script script;
    std::string error;
    bool ok() const { return error.empty(); }
};

constexpr std::int64_t max_wait_ms = 24LL * 3600 * 1000;
constexpr std::int64_t max_script_ms = 7 * max_wait_ms;
constexpr std::size_t max_script_line_length = 4096;
// The largest script that is read, and so the most a recording writes.
constexpr std::size_t max_script_bytes = 16u << 20;
constexpr std::size_t max_script_commands = 1'000'000;

ParsedScript parse_script(std::string_view text, std::string_view name);
// Reads and parses the file (at most max_script_bytes).
ParsedScript read_script_text(const std::filesystem::path& path);
// The same, and a shot whose name leads out of the shots folder through a
// symbolic link is a bad line too.
ParsedScript read_script_file(const std::filesystem::path& path, const ShotFolder& shots);

// The key a `key` argument names: one printable character or a key name
// (case-insensitive), nullopt when it names no key.
std::optional<KeyPress> key_from_name(std::string_view name);
// The `key` argument that gives this key back, nullopt when none does.
std::optional<std::string> name_of_key(const KeyPress& key);

// Writes the input a player gives as script lines, with `wait` lines for the
// virtual time between events. Times are kept to the millisecond, so a replay
// is exact when the host delivers input at the first pacing point at or after
// a whole millisecond, as the headless host does. Every event is flushed with
// its lines, so that however the program ends the file holds all up to it.
// A recording stays within what a script may hold (max_script_bytes,
// max_script_commands, max_script_ms), so that whatever it writes replays:
// the event that would take it past them, and every one after, is left out,
// and when_full is called once, at that event.
class ScriptRecorder {
public:
    explicit ScriptRecorder(std::ostream& out, std::function<void()> when_full = {});
    bool full() const { return full_; }

    void record_key(std::int64_t now_ns, const KeyPress& key);
    void record_mouse(std::int64_t now_ns, int x, int y, int buttons);
    void record_quit(std::int64_t now_ns);
    // The program ended by itself at this time: the waits go on just past
    // it, so that a replay ends there by itself too, not by running out.
    void record_end(std::int64_t now_ns);
    // A screenshot of this name in the shots folder taken at this time, so
    // that the replay takes it too.
    void record_shot(std::int64_t now_ns, const std::string& name);

private:
    // The wait lines up to now_ns and then line; commands: how many
    // commands the line is. Only the ending may use the room kept for it.
    void write(std::int64_t now_ns, const std::string& line, std::size_t commands, bool ending);
    std::ostream& out_;
    std::function<void()> when_full_;
    std::int64_t written_ms_ = 0;
    std::size_t written_bytes_ = 0;
    std::size_t written_commands_ = 0;
    bool full_ = false;
};

}  // namespace vornlisk
