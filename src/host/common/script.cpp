/*
 * Turns script text into timed commands and, the other way, live input into script text.
 * ScriptParser goes line by line, adds up the waits and stamps each command with the sum so far;
 * the first fault drops the commands and leaves only an error. key_from_name and name_of_key share
 * one table, so a recorded key reads back as the same key. ScriptRecorder keeps to the parser's
 * limits on mouse values, waits, bytes and commands before it writes, so a limit changed for one
 * side must suit the other.
 */
#include "host/common/script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

#include "host/common/integer_text.h"
#include "host/common/shot_name.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
// The parser's messages spell out 639, 349 and 7 as text, so a change here has to reach them too.
constexpr int max_mouse_x = 639, max_mouse_y = 349, max_mouse_buttons = 7;

struct NamedKey {
    std::string_view name;
    KeyPress key;
};

constexpr KeyPress character(std::uint8_t c) { return KeyPress{c, 0, false}; }
constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }
// Every modifier is the same value, so Shift, Ctrl, Alt and the lock keys cannot be told apart
// afterwards, and a recording writes them all as "Shift".
constexpr KeyPress modifier() { return KeyPress{0, 0, true}; }

// Where a key has two names (Enter is also Ctrl+M), the first one is the one
// a recording writes.
constexpr std::array named_keys = {
    NamedKey{"Space", character(' ')},
    NamedKey{"Escape", character(27)},
    NamedKey{"Enter", character(13)},
    NamedKey{"Backspace", character(8)},
    NamedKey{"Tab", character(9)},
    NamedKey{"Up", extended(scan::up)},
    NamedKey{"Down", extended(scan::down)},
    NamedKey{"Left", extended(scan::left)},
    NamedKey{"Right", extended(scan::right)},
    NamedKey{"Home", extended(scan::home)},
    NamedKey{"End", extended(scan::end)},
    NamedKey{"Insert", extended(scan::insert)},
    NamedKey{"Delete", extended(scan::del)},
    NamedKey{"F1", extended(scan::f1)},
    NamedKey{"F2", extended(scan::f1 + 1)},
    NamedKey{"F3", extended(scan::f1 + 2)},
    NamedKey{"F4", extended(scan::f1 + 3)},
    NamedKey{"F5", extended(scan::f1 + 4)},
    NamedKey{"F6", extended(scan::f1 + 5)},
    NamedKey{"F7", extended(scan::f1 + 6)},
    NamedKey{"F8", extended(scan::f1 + 7)},
    NamedKey{"F9", extended(scan::f1 + 8)},
    NamedKey{"F10", extended(scan::f1 + 9)},
    NamedKey{"Shift", modifier()},
    NamedKey{"Ctrl", modifier()},
    NamedKey{"Alt", modifier()},
    // The lock keys end a wait as a modifier alone does.
    NamedKey{"CapsLock", modifier()},
    NamedKey{"NumLock", modifier()},
    NamedKey{"ScrollLock", modifier()},
    NamedKey{"Ctrl+Break", extended(scan::ctrl_break)},
};

bool same_key(const KeyPress& a, const KeyPress& b) {
    return a.character == b.character && a.scan_code == b.scan_code && a.modifier_only == b.modifier_only;
}

// ASCII only, so the locale has no say in which names match.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Space is left out: arguments are split at blanks, so a script can only give it to `key` by its
// name in the table.
bool printable(char c) { return c >= 0x21 && c <= 0x7E; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// The words are views into text and last no longer than it does. Runs of blanks count as one, and
// blanks at either end give no empty word: "  3  4 " gives "3" and "4".
std::vector<std::string_view> split_blanks(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What is wrong with the bytes of a line, or an empty text.
std::string check_characters(std::string_view line) {
    if (line.size() > max_script_line_length)
        return "line longer than " + std::to_string(max_script_line_length) + " characters";
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Unsigned, since a plain char above 0x7F may be negative, which would break both the
        // range test and the two-digit hex text.
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte == 0) return "NUL byte in column " + std::to_string(i + 1) + " (not a text file?)";
        if (!blank(line[i]) && (byte < 0x20 || byte > 0x7E)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            return "invalid character (byte " + std::string(hex) + ") in column " + std::to_string(i + 1);
        }
    }
    return {};
}

// Good for one parse: the result is moved out and the time is never set back to 0, so parse_script
// makes a new parser for each text. The name is only a view and has to outlast the parse.
class ScriptParser {
public:
    explicit ScriptParser(std::string_view name) : name_(name) {}

    ParsedScript parse(std::string_view text) {
        int line_number = 0;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            // Without a newline end is npos and the line is all that is left, so the last line
            // needs no line end.
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == text.npos ? text.size() : end + 1);
            ++line_number;
            // Has to come before check_characters, which refuses a carriage return; this lets
            // files with CRLF line ends through.
            if (line.ends_with('\r')) line.remove_suffix(1);
            std::string fault = check_characters(line);
            if (fault.empty()) fault = parse_line(line, line_number);
            // Counted after the line, as a single `type` line can add up to 4091 commands: 4096
            // characters less "type" and its blank.
            if (fault.empty() && result_.script.commands.size() > max_script_commands)
                fault = "more than " + std::to_string(max_script_commands) + " commands";
            if (!fault.empty()) {
                result_.error =
                    "script " + std::string(name_) + " line " + std::to_string(line_number) + ": " + fault;
                // The commands of the good lines go too, so a failed parse never hands out half a
                // script.
                result_.script = {};
                return std::move(result_);
            }
        }
        // Waits after the last command count as well: "key a" and then "wait 500" end at
        // 500'000'000 ns.
        result_.script.end_ns = total_ms_ * ns_per_ms;
        return std::move(result_);
    }

private:
    std::string parse_line(std::string_view line, int line_number) {
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        // Only a # that opens the line starts a comment; "key #" is the # key.
        if (line.empty() || line.front() == '#') return {};
        const std::size_t word_end = std::min(line.find_first_of(" \t"), line.size());
        const std::string_view command = line.substr(0, word_end);
        const std::string_view rest = line.substr(word_end);
        ScriptCommand next;
        // The time is the sum of the waits above the line: after "wait 20" and "wait 5" a command
        // is due at 25'000'000 ns.
        next.at_ns = total_ms_ * ns_per_ms;
        next.line = line_number;
        // Handed on before the split, because the blanks in the text are keys themselves.
        if (command == "type") return type(rest, next);
        const std::vector<std::string_view> arguments = split_blanks(rest);
        if (command == "wait") {
            if (arguments.size() != 1) return "expected \"wait MS\"";
            const auto ms = parse_integer_in_range(arguments[0], 0, max_wait_ms);
            if (!ms)
                return "wait needs a whole number of milliseconds from 0 to " + std::to_string(max_wait_ms) +
                       ", not " + quoted(arguments[0]);
            // This cannot overflow: the sum was at most 7 days, one wait adds at most one more,
            // and the parse stops at the first sum past the limit.
            total_ms_ += *ms;
            if (total_ms_ > max_script_ms) return "the waits add up to more than 7 days";
            return {};
        }
        if (command == "key") {
            if (arguments.size() != 1) return "expected \"key K\" (one character or a key name)";
            const auto key = key_from_name(arguments[0]);
            if (!key) return "unknown key " + quoted(arguments[0]);
            next.kind = ScriptCommand::Kind::Key;
            next.key = *key;
        } else if (command == "mouse") {
            if (arguments.size() != 3) return "expected \"mouse X Y B\"";
            const auto x = parse_integer_in_range(arguments[0], 0, max_mouse_x);
            const auto y = parse_integer_in_range(arguments[1], 0, max_mouse_y);
            const auto buttons = parse_integer_in_range(arguments[2], 0, max_mouse_buttons);
            if (!x) return "mouse X must be a whole number from 0 to 639, not " + quoted(arguments[0]);
            if (!y) return "mouse Y must be a whole number from 0 to 349, not " + quoted(arguments[1]);
            if (!buttons) return "mouse B must be a button word from 0 to 7, not " + quoted(arguments[2]);
            next.kind = ScriptCommand::Kind::Mouse;
            next.x = static_cast<int>(*x);
            next.y = static_cast<int>(*y);
            next.buttons = static_cast<int>(*buttons);
        } else if (command == "shot") {
            if (arguments.size() != 1) return "expected \"shot FILE.png\"";
            // Judges the name by itself; whether it leads out through a link is for
            // read_script_file, which has the folder.
            if (std::string fault = shot_name_fault(arguments[0]); !fault.empty()) return fault;
            next.kind = ScriptCommand::Kind::Shot;
            next.shot_name = std::string(arguments[0]);
        } else if (command == "quit") {
            if (!arguments.empty()) return "quit takes no arguments";
            next.kind = ScriptCommand::Kind::Quit;
        } else {
            return "unknown command " + quoted(command) + " (wait, key, type, mouse, shot, quit)";
        }
        result_.script.commands.push_back(std::move(next));
        return {};
    }

    // `type TEXT`: every character after the first blank is one key.
    std::string type(std::string_view rest, ScriptCommand next) {
        // rest still begins with the blank after the command, so "type" and "type " are refused,
        // while a second blank is a key: "type  a" gives a space and then an a.
        if (rest.size() < 2) return "expected \"type TEXT\"";
        next.kind = ScriptCommand::Kind::Key;
        // All of them share one time and one line number. A tab in the text becomes character 9,
        // the Tab key.
        for (char c : rest.substr(1)) {
            next.key = character(static_cast<std::uint8_t>(c));
            result_.script.commands.push_back(next);
        }
        return {};
    }

    std::string_view name_;
    ParsedScript result_;
    std::int64_t total_ms_ = 0;
};

}  // namespace

std::optional<KeyPress> key_from_name(std::string_view name) {
    // A single character keeps its case, so "a" and "A" are different keys; only longer names
    // ignore it.
    if (name.size() == 1 && printable(name[0])) return character(static_cast<std::uint8_t>(name[0]));
    for (const NamedKey& named : named_keys)
        if (equal_ignoring_case(name, named.name)) return named.key;
    // Ctrl+A to Ctrl+Z give the control characters 1 to 26, Ctrl+C among them.
    if (name.size() == 6 && equal_ignoring_case(name.substr(0, 5), "Ctrl+")) {
        const char letter = lower(name[5]);
        if (letter >= 'a' && letter <= 'z') return character(static_cast<std::uint8_t>(letter - 'a' + 1));
    }
    return std::nullopt;
}

// The table is asked first, so character 13 gives "Enter" and not "Ctrl+M", and 8 and 9 give
// "Backspace" and "Tab".
std::optional<std::string> name_of_key(const KeyPress& key) {
    for (const NamedKey& named : named_keys)
        if (same_key(key, named.key)) return std::string(named.name);
    // Without this a modifier that also carries a character would be written as that plain
    // character.
    if (key.modifier_only) return std::nullopt;
    if (key.scan_code == 0 && printable(static_cast<char>(key.character)))
        return std::string(1, key.character);
    // Character 3 gives 'A' + 3 - 1, so "Ctrl+C".
    if (key.scan_code == 0 && key.character >= 1 && key.character <= 26)
        return "Ctrl+" + std::string(1, static_cast<char>('A' + key.character - 1));
    return std::nullopt;
}

ParsedScript parse_script(std::string_view text, std::string_view name) {
    return ScriptParser(name).parse(text);
}

ParsedScript read_script_text(const std::filesystem::path& path) {
    ParsedScript failed;
    // Binary, so that the size limit counts the file's own bytes and the parser sees the line ends
    // as they are.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failed.error = "cannot read script " + utf8_text(path) + ": " + std::strerror(errno);
        return failed;
    }
    std::string text;
    char block[65536];
    // A short last block makes read fail with a count above 0, so its bytes are still added; the
    // next turn counts 0 and ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
        // Checked at every block, so an input without end is dropped at most one block past the
        // limit.
        if (text.size() > max_script_bytes) {
            failed.error = "script " + utf8_text(path) + " is larger than " +
                           std::to_string(max_script_bytes >> 20) + " MiB";
            return failed;
        }
    }
    // Reaching the end fails the stream too; bad() singles out a real read error.
    if (in.bad()) {
        failed.error = "cannot read script " + utf8_text(path) + ": " + std::strerror(errno);
        return failed;
    }
    return parse_script(text, utf8_text(path));
}

ParsedScript read_script_file(const std::filesystem::path& path, const ShotFolder& shots) {
    ParsedScript parsed = read_script_text(path);
    if (!parsed.ok()) return parsed;
    ParsedScript failed;
    for (const ScriptCommand& command : parsed.script.commands) {
        if (command.kind != ScriptCommand::Kind::Shot) continue;
        if (const std::string fault = shots.leaving_fault(command.shot_name); !fault.empty()) {
            failed.error =
                "script " + utf8_text(path) + " line " + std::to_string(command.line) + ": " + fault;
            return failed;
        }
    }
    return parsed;
}

ScriptRecorder::ScriptRecorder(std::ostream& out, std::function<void()> when_full)
    : out_(out), when_full_(std::move(when_full)) {}

// All or nothing: the waits and the line are put together first, measured against the limits, and
// only then written and added to the totals.
void ScriptRecorder::write(std::int64_t now_ns, const std::string& line, std::size_t commands, bool ending) {
    // Room kept for the ending: a quit, or the wait past the last event.
    const std::size_t ending_bytes = ending ? 0 : 256, ending_commands = ending ? 0 : 1;
    // record_end goes one millisecond past the end of the run, so other events must leave that
    // much of the 7 days.
    const std::int64_t ending_ms = ending ? 0 : 1;
    // Once full, an ending is left out as well.
    if (full_) return;
    std::string text;
    std::int64_t written_ms = written_ms_;
    // Counted from whole milliseconds already written, so fractions do not add up to a drift:
    // after 20 ms an event at 25.7 ms gives "wait 5", and one at 26.1 ms then gives "wait 1". A
    // gap of 25 hours needs two lines, 86400000 and 3600000, as one wait holds at most a day.
    for (std::int64_t due_ms = now_ns / ns_per_ms - written_ms; due_ms > 0;) {
        const std::int64_t step = std::min(due_ms, max_wait_ms);
        text += "wait " + std::to_string(step) + "\n";
        written_ms += step;
        due_ms -= step;
    }
    text += line;
    // The 256 bytes are ample for an ending: 7 days take at most seven wait lines of 14 bytes, and
    // "quit" with its newline 5 more, 103 in all.
    if (written_bytes_ + text.size() + ending_bytes > max_script_bytes ||
        written_commands_ + commands + ending_commands > max_script_commands ||
        written_ms + ending_ms > max_script_ms) {
        // Set before the call, so that a callback which records something itself returns at once
        // and does not call itself again.
        full_ = true;
        if (when_full_) when_full_();
        return;
    }
    out_ << text;
    out_.flush();
    written_ms_ = written_ms;
    written_bytes_ += text.size();
    written_commands_ += commands;
}

// A key without a name becomes a comment line that counts as no command; the replay passes over
// it, but the waits written before it still hold.
void ScriptRecorder::record_key(std::int64_t now_ns, const KeyPress& key) {
    if (const auto name = name_of_key(key))
        write(now_ns, "key " + *name + "\n", 1, false);
    else
        write(now_ns,
              "# a key no script line gives: character " + std::to_string(key.character) + ", scan code " +
                  std::to_string(key.scan_code) + "\n",
              0, false);
}

// An X of 700 is written as 639, and a button word of 12 as 4, its low three bits.
void ScriptRecorder::record_mouse(std::int64_t now_ns, int x, int y, int buttons) {
    // Kept within what a `mouse` line accepts, so that the recording replays.
    write(now_ns,
          "mouse " + std::to_string(std::clamp(x, 0, max_mouse_x)) + " " +
              std::to_string(std::clamp(y, 0, max_mouse_y)) + " " +
              std::to_string(buttons & max_mouse_buttons) + "\n",
          1, false);
}

// The name is written as given, so it has to be one word that shot_name_fault accepts, or the
// replay refuses the line.
void ScriptRecorder::record_shot(std::int64_t now_ns, const std::string& name) {
    write(now_ns, "shot " + name + "\n", 1, false);
}

// The room kept for the ending is theirs: they never fill the recording.
void ScriptRecorder::record_end(std::int64_t now_ns) { write(now_ns + ns_per_ms, "", 0, true); }

// Needs no extra millisecond, unlike record_end, as the quit line itself ends the replay.
void ScriptRecorder::record_quit(std::int64_t now_ns) { write(now_ns, "quit\n", 1, true); }

}  // namespace vornlisk
