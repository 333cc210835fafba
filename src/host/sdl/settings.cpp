/*
 * Turns a TOML text into a Settings value with warnings, and writes the commented default file,
 * both from one list of rules. read_settings_file loads the bytes, parse_settings checks encoding
 * and nesting before toml11 sees them, and parse_document applies the matching rule to each entry
 * in line order. Clashes between key settings are settled after that, once all bindings are known.
 * A bad entry costs only itself: its rule returns a text, the setting stays as it was, and the
 * text becomes a warning.
 */
#include "host/sdl/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>
#include <toml.hpp>
#include <tuple>

#include "host/common/whole_files.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace {

// A settings file is a page or two of text, its values keys and numbers
// and lists of key names: anything larger, or nested deeper, is not one,
// and is refused before the TOML parser (which recurses at each level)
// reads it.
constexpr std::size_t largest_file_bytes = 64 << 10;
// The limit itself passes: eight open brackets are taken, a ninth is refused.
constexpr int deepest_nesting = 8;
// The warnings said of one file; the rest are counted in one more line.
constexpr std::size_t most_warnings = 10;

// Stores a value; returns what is wrong with it, or an empty text.
using Apply = std::function<std::string(const toml::value&, Settings&)>;

// One setting the file may hold. The reader finds it by table and key; the writer prints its
// comment and default. Its table must also stand in table_rules, or the reader calls the table
// unknown and the writer leaves the setting out.
struct SettingRule {
    std::string table, key;
    std::string comment;        // the lines --write-config puts above it
    // Only printed, never applied: the default in force comes from Settings, so a change to one
    // has to be made in the other too.
    std::string default_value;  // as TOML
    // Must check the value fully before it stores anything, since the warning for a fault promises
    // that the setting keeps its default.
    Apply apply;
};

// A section of the file; its place in the list below is its place in the written file.
struct TableRule {
    std::string name;
    std::string comment;
};

const std::vector<TableRule> table_rules = {
    {"window", "The window (--scale, --fullscreen, --integer-scaling on the command line win)."},
    {"sound", "The window's sound; a --audio-out file and headless runs are never affected."},
    {"keyboard",
     "How held keys repeat. The computer's own repeats are not used: the game\n"
     "repeats each held key itself."},
    {"duel_keys",
     "The duel's keys. Each is a list of key names as SDL names them (\"A\", \"Up\",\n"
     "\"Keypad 8\", \"Right Shift\") or \"scancode:NAME\" for the key at that place of\n"
     "a US keyboard, whatever the layout prints on it: BRYX's number-row keys\n"
     "are bound that way, so they give his digits on every layout. The keypad\n"
     "gives BRYX's digits with Num Lock on and KALDREN's arrows with it off.\n"
     "A list replaces the default keys; in the duel a key bound to no action\n"
     "does nothing. No key may serve two duel keys or a hotkey."},
    {"hotkeys",
     "The window's own keys, by position (SDL's names of the keys of a US\n"
     "keyboard); modifiers go before the name: \"Alt+Return\". Ctrl with a key is\n"
     "the game's unless named: Ctrl+Pause stays its Ctrl+Break."},
    {"gamepads",
     "Up to two gamepads: the first connected plays first_pad, the second the\n"
     "other duellist."},
    {"computer",
     "The computer opponent (--computer and --computer-level on the command\n"
     "line win; a network game has none)."},
};

// Adds the quotes and escapes nothing inside, so a text meant as TOML must hold no quote or
// backslash of its own.
std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "switch ..." as the sentence "Switch ...".
std::string sentence(std::string_view text) {
    std::string line(text);
    // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
    // the step through unsigned char.
    if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    return line + ".";
}

// Makes the rule for an on/off setting from a pointer to its field. Only a TOML boolean passes: 1
// or "true" in quotes is refused.
Apply boolean(bool Settings::*field) {
    return [field](const toml::value& value, Settings& settings) {
        if (!value.is_boolean()) return std::string("needs true or false");
        settings.*field = value.as_boolean();
        return std::string();
    };
}

// Makes the rule for an integer setting; both ends of the range are allowed. The store function
// sees only numbers within it, which is why the callers can narrow to int without loss.
Apply whole_number(std::int64_t min, std::int64_t max, std::function<void(Settings&, std::int64_t)> store) {
    return [min, max, store](const toml::value& value, Settings& settings) {
        // The type is tested first because as_integer throws on any other type. With 0 to 100, the
        // value 100 is stored, while 101 and 50.0 both get the message.
        if (!value.is_integer() || value.as_integer() < min || value.as_integer() > max)
            return "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        store(settings, value.as_integer());
        return std::string();
    };
}

// Declared ahead of its body because setting_rules builds the key rules with it.
Apply key_list(std::size_t control, bool hotkey);

// Writes default keys as a TOML list. Unused places in the pair are empty and skipped, so one name
// gives ["A"] and two give ["A", "Up"].
std::string default_key_list(const std::array<std::string_view, 2>& names) {
    std::string text = "[";
    for (const std::string_view name : names) {
        if (name.empty()) continue;
        // A size above 1 means that a name already follows the opening bracket, so a comma is due
        // even when the first place of the pair was empty.
        if (text.size() > 1) text += ", ";
        text += in_quotes(name);
    }
    return text + "]";
}

std::string duel_control_comment(const DuelControl& control) {
    // Indexed by the action's numeric value: the order must follow the enumerators, and a new
    // action needs its text here, or the lookup reads past the end.
    static constexpr std::string_view actions[] = {"moves up",
                                                   "moves down",
                                                   "moves left",
                                                   "moves right",
                                                   "selects the next spell",
                                                   "casts the spell",
                                                   "gets his hit points back"};
    return std::string(control.duellist == Duellist::Kaldren ? "KALDREN " : "BRYX ") +
           std::string(actions[static_cast<std::size_t>(control.action)]) + ".";
}

// Builds the list on the first call and hands out the same one afterwards. Within a table, the
// order here is the order in the written file.
const std::vector<SettingRule>& setting_rules() {
    static const std::vector<SettingRule> rules = [] {
        std::vector<SettingRule> list = {
            {"window", "scale",
             "The window holds N times 640x480, 1 to 10; 0: the largest that fits the screen.", "0",
             whole_number(0, 10, [](Settings& s, std::int64_t n) { s.scale = static_cast<int>(n); })},
            {"window", "fullscreen", "Start in full screen (Alt+Return switches).", "false",
             boolean(&Settings::fullscreen)},
            {"window", "integer_scaling", "Scale by whole multiples only.", "false",
             boolean(&Settings::integer_scaling)},
            {"sound", "mute", "No sound at all.", "false", boolean(&Settings::mute)},
            {"sound", "volume", "Loudness, 0 (silent) to 100 (as the game makes it).", "100",
             whole_number(0, 100,
                          [](Settings& s, std::int64_t n) { s.volume_percent = static_cast<int>(n); })},
            {"keyboard", "key_repeat",
             "\"each-key\": every held key repeats on its own, so both players move at once.\n"
             "\"last-key\": only the key pressed last repeats, as on the PC.",
             "\"each-key\"",
             [](const toml::value& value, Settings& settings) {
                 // The names are compared exactly, so "Each-Key" is refused like any other text.
                 const std::string mode = value.is_string() ? value.as_string().str : "";
                 if (mode == "each-key")
                     settings.repeat.mode = RepeatTiming::Mode::EachKey;
                 else if (mode == "last-key")
                     settings.repeat.mode = RepeatTiming::Mode::LastKey;
                 else
                     return std::string("needs \"each-key\" or \"last-key\"");
                 return std::string();
             }},
            {"keyboard", "repeat_delay_ms", "Milliseconds from a press to its first repeat, 100 to 2000.",
             "500",
             whole_number(100, 2000, [](Settings& s, std::int64_t n) { s.repeat.delay_ns = n * 1'000'000; })},
            {"keyboard", "repeat_rate", "Repeats a second after the first, 1 to 50.", "10.9",
             [](const toml::value& value, Settings& settings) {
                 // A whole number such as 10 is a TOML integer, not a float, so both types are
                 // taken. Anything else becomes 0.0, which the range check below refuses.
                 const double rate = value.is_floating()  ? value.as_floating()
                                     : value.is_integer() ? static_cast<double>(value.as_integer())
                                                          : 0.0;
                 // Written as a negated range so that nan, which TOML allows and which fails every
                 // comparison, is refused too.
                 if (!(rate >= 1.0 && rate <= 50.0)) return std::string("needs a number from 1 to 50");
                 settings.repeat.rate_per_second = rate;
                 return std::string();
             }},
        };
        // The index i goes into the rule and later selects the binding, so duel_controls and the
        // duel bindings must keep the same order. The hotkeys below work the same way.
        for (std::size_t i = 0; i < duel_controls.size(); ++i)
            list.push_back({"duel_keys", std::string(duel_controls[i].setting),
                            duel_control_comment(duel_controls[i]),
                            default_key_list(duel_controls[i].default_keys), key_list(i, false)});
        for (std::size_t i = 0; i < hotkey_controls.size(); ++i)
            list.push_back({"hotkeys", std::string(hotkey_controls[i].setting),
                            sentence(hotkey_controls[i].help),
                            default_key_list(hotkey_controls[i].default_keys), key_list(i, true)});
        list.push_back({"gamepads", "first_pad", "\"kaldren\" or \"bryx\".", "\"kaldren\"",
                        [](const toml::value& value, Settings& settings) {
                            const std::string who = value.is_string() ? value.as_string().str : "";
                            if (who == "kaldren")
                                settings.first_pad = Duellist::Kaldren;
                            else if (who == "bryx")
                                settings.first_pad = Duellist::Bryx;
                            else
                                return std::string("needs \"kaldren\" or \"bryx\"");
                            return std::string();
                        }});
        list.push_back({"computer", "mage",
                        "The mage the computer plays: \"none\", \"kaldren\", \"bryx\" or \"both\" (a demo).",
                        "\"none\"", [](const toml::value& value, Settings& settings) {
                            const auto seats = seats_named(value.is_string() ? value.as_string().str : "");
                            if (!seats)
                                return std::string("needs \"none\", \"kaldren\", \"bryx\" or \"both\"");
                            settings.computer = *seats;
                            return std::string();
                        }});
        list.push_back({"computer", "level", "How well it plays: \"easy\", \"normal\" or \"hard\".",
                        "\"normal\"", [](const toml::value& value, Settings& settings) {
                            const auto level = level_named(value.is_string() ? value.as_string().str : "");
                            if (!level) return std::string("needs \"easy\", \"normal\" or \"hard\"");
                            settings.computer_level = *level;
                            return std::string();
                        }});
        return list;
    }();
    return rules;
}

// Makes the rule for one key setting, where control counts within its own table, duel keys or
// hotkeys. The new list replaces the old one whole, and only after every name has parsed. Clashes
// with other settings are not looked for here, as later lines may still move those keys.
Apply key_list(std::size_t control, bool hotkey) {
    return [control, hotkey](const toml::value& value, Settings& settings) {
        const std::string needs = "needs a list of key names, like [\"A\", \"scancode:8\"]";
        if (!value.is_array()) return needs;
        std::vector<std::string> names;
        for (const toml::value& item : value.as_array()) {
            // One item that is not a string refuses the whole list; the names before it are not
            // kept.
            if (!item.is_string()) return needs;
            names.push_back(item.as_string().str);
        }
        ParsedKeyList parsed = hotkey ? parse_hotkeys(names) : parse_duel_keys(names);
        if (!parsed.error.empty()) return parsed.error;
        (hotkey ? settings.keys.hotkeys[control] : settings.keys.duel[control]) = std::move(parsed.keys);
        return std::string();
    };
}

// One of the duel keys and hotkeys, as an index into both tables at once:
// the duel keys first.
constexpr std::size_t key_control_count = duel_controls.size() + hotkey_controls.size();

// Gives the binding by reference, so refuse_shared_keys can both compare it and put the default
// back. The index must be below key_control_count: past the duel keys it is reduced by their
// number to reach the hotkeys.
std::vector<BoundKey>& keys_of(KeyBindings& keys, std::size_t control) {
    return control < duel_controls.size() ? keys.duel[control] : keys.hotkeys[control - duel_controls.size()];
}

// The dotted name serves in warnings and is also what key_control_of matches against, so both must
// keep the form "table.key".
std::string key_setting_name(std::size_t control) {
    return control < duel_controls.size()
               ? "duel_keys." + std::string(duel_controls[control].setting)
               : "hotkeys." + std::string(hotkey_controls[control - duel_controls.size()].setting);
}

// Gives the joint index of a key setting, or none for settings that bind no key, such as
// window.scale.
std::optional<std::size_t> key_control_of(const std::string& table, const std::string& key) {
    for (std::size_t i = 0; i < key_control_count; ++i)
        if (key_setting_name(i) == table + "." + key) return i;
    return std::nullopt;
}

// A key setting the file gave: its line and the names it lists, in the
// order of its keys.
struct KeySetting {
    std::uint_least32_t line = 0;
    // Must match the bound keys one for one: a clash is found by its position among the keys, and
    // the name to quote is taken from the same position here.
    std::vector<std::string> names;
};

// Checks no types, and toml11 throws on a wrong one, so it may be called only for a list that the
// key_list rule has accepted.
std::vector<std::string> names_in(const toml::value& list) {
    std::vector<std::string> names;
    for (const toml::value& item : list.as_array()) names.push_back(item.as_string().str);
    return names;
}

// Two settings must not share a key. Judged once the whole file is read, so
// that a file may move a key from one action to another in any order. Of
// two that still share one, the later line is refused and keeps its default
// (a default counts as earlier than every line); since that default may
// clash in turn, the settings are checked again until none does.
void refuse_shared_keys(std::array<std::optional<KeySetting>, key_control_count>& given, KeyBindings& keys,
                        const std::function<void(std::uint_least32_t, const std::string&)>& warn) {
    KeyBindings defaults = KeyBindings::defaults();
    // The duel's keys ignore modifiers, so a hotkey with modifiers never
    // clashes with one; same_key compares them as well.
    const auto shared = [&keys](std::size_t control, std::size_t other) -> std::optional<std::size_t> {
        // The index returned counts in the first control's keys, the one that may be refused,
        // because its own name for the key is what the warning quotes.
        const std::vector<BoundKey>& mine = keys_of(keys, control);
        for (std::size_t i = 0; i < mine.size(); ++i)
            for (const BoundKey& theirs : keys_of(keys, other))
                if (same_key(mine[i], theirs)) return i;
        return std::nullopt;
    };
    // Each round refuses at most one setting and a refused one is not tried again, so the rounds
    // cannot exceed the number of key settings given, plus a last one that finds nothing.
    for (bool refused = true; refused;) {
        refused = false;
        // The latest line that clashes with anything is refused first.
        std::vector<std::size_t> by_line;
        // Only settings from the file are candidates; two defaults are never weighed against each
        // other.
        for (std::size_t c = 0; c < key_control_count; ++c)
            if (given[c]) by_line.push_back(c);
        // Several settings can share a line, as in an inline table. The stable sort then leaves
        // them in control order, so the outcome does not vary.
        std::stable_sort(by_line.begin(), by_line.end(),
                         [&given](std::size_t a, std::size_t b) { return given[a]->line > given[b]->line; });
        for (const std::size_t control : by_line) {
            for (std::size_t other = 0; other < key_control_count && !refused; ++other) {
                if (other == control) continue;
                const auto index = shared(control, other);
                if (!index) continue;
                // The other setting's line is named only if the file gave it; a default has none
                // to show.
                const std::string whose =
                    given[other] ? " (line " + std::to_string(given[other]->line) + ")" : std::string();
                warn(given[control]->line, key_setting_name(control) + ": " +
                                               in_quotes(given[control]->names[*index]) +
                                               " is already the key of " + key_setting_name(other) + whose +
                                               "; it keeps its default");
                keys_of(keys, control) = keys_of(defaults, control);
                // From here on the setting counts as a default: it leaves the candidates, and
                // others that clash with it show no line for it. The inner loop must stop at once,
                // which the flag below does, because its next warning would read the entry just
                // emptied.
                given[control].reset();
                refused = true;
            }
            // The default just restored may change who clashes, so the candidates are gathered
            // afresh instead of going on with this list.
            if (refused) break;
        }
    }
}

// The first line of a toml11 message, without its "[error] toml::name: ".
std::string first_line_of(const std::string& message) {
    // Without a line break, find gives npos and substr keeps the whole message.
    std::string line = message.substr(0, message.find('\n'));
    if (line.starts_with("[error] ")) line.erase(0, 8);
    // For example, "[error] toml::parse_value: bad number" has lost its first part by now and
    // becomes "bad number". A message without ": " stays as it is.
    if (line.starts_with("toml::"))
        if (const std::size_t colon = line.find(": "); colon != std::string::npos) line.erase(0, colon + 2);
    return line;
}

// How deep arrays, inline tables and table headers nest in a TOML text;
// brackets in strings and comments do not count.
int nesting_of(std::string_view text) {
    // The text a = [[1], {b = [2]}] goes 1, 2, 1, 2, 3, 2, 1, 0, so the answer is 3. This is a
    // plain scan without recursion, so deep input costs it no stack.
    int depth = 0, deepest = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '#') {
            // Stops on the line break, which the loop's own step then passes. A comment that ends
            // the text ends the scan.
            at = text.find('\n', at);
            if (at == std::string_view::npos) break;
        } else if (c == '"' || c == '\'') {
            // Three quotes in a row open a multi-line string, which only three more close. An
            // empty string "" followed by something else is read as a single quote that closes at
            // once.
            const std::string_view quote =
                text.substr(at, 3) == std::string(3, c) ? text.substr(at, 3) : text.substr(at, 1);
            std::size_t end = at + quote.size();
            // A backslash hides the next character only in double-quoted strings; in literal ones
            // it is plain text. The step of 2 can pass the end of the text, so the size is tested
            // before substr, which throws beyond it.
            while (end < text.size() && text.substr(end, quote.size()) != quote)
                end += c == '"' && text[end] == '\\' ? 2 : 1;
            // Left on the last closing quote because the loop adds one. The cap covers a string
            // that never closes, and the scan ends there.
            at = std::min(end + quote.size(), text.size()) - 1;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Never falls below zero; otherwise stray closing brackets would offset later opening
            // ones, and "]]][[[" would count as 0 instead of 3.
            --depth;
        }
    }
    return deepest;
}

// Where a text first breaks UTF-8 (a byte that starts no sequence, a
// sequence cut short, overlong, a surrogate or past U+10FFFF), if it does.
std::optional<std::size_t> first_non_utf8(std::string_view text) {
    // Stands on the first byte of a sequence at each turn, so the offset returned is where the
    // broken sequence starts, not the byte within it that fails.
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The sequence's length and the range its second byte must lie in.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // Leads 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could begin only overlong
        // forms, and those above 0xF4 lie past U+10FFFF; all of them reach the last branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 A0 80 is U+0800, the first character that needs three bytes. E0 80 AF has a
            // second byte below A0 and is refused as overlong.
            if (lead == 0xE0) low = 0xA0;
            // ED 9F BF is U+D7FF, the last character before the surrogates.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // The same two limits for four bytes: F0 90 80 80 is U+10000 and F4 8F BF BF is
            // U+10FFFF.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return at;
        }
        // Tested before the loop reads ahead, so a sequence cut off by the end of the text is
        // reported without reading past it.
        if (text.size() - at < length) return at;
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return at;
        }
        at += length;
    }
    return std::nullopt;
}

// A warning quotes the file's own names (of tables, settings and keys),
// which may hold any character: the control characters among them are
// written as escapes, so that each warning stays one line of plain text.
std::string with_controls_escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 character are negative and would pass for
        // control characters below; as unsigned they are copied unchanged.
        const auto code = static_cast<unsigned char>(c);
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (code < 0x20 || code == 0x7F) {
            constexpr char digits[] = "0123456789ABCDEF";
            escaped += "\\x";
            // The high half comes first: the byte 0x1B gives 1, then B, written \x1B.
            escaped += digits[code >> 4];
            escaped += digits[code & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// One item of the file on its way to its rule. An empty key marks something at the top level that
// is no known table. The value is not owned: it points into the parsed document, which must stay
// alive and unchanged while entries are in use.
struct Entry {
    std::string table, key;
    const toml::value* value;
    std::uint_least32_t line;
};

// The settings in a text of a size and depth the parser takes.
ReadSettings parse_document(const std::string& text, const std::string& file_name) {
    ReadSettings read;
    toml::value document;
    try {
        std::istringstream in(text);
        document = toml::parse(in, file_name);
    } catch (const toml::syntax_error& error) {
        // This type carries the line of the error, so it is caught ahead of std::exception, its
        // base class, which would otherwise take it and lose the line.
        read.warnings.push_back(file_name + " line " + std::to_string(error.location().line()) + ": " +
                                first_line_of(error.what()) + "; every setting keeps its default");
        return read;
    } catch (const std::exception& error) {
        read.warnings.push_back(file_name + ": " + first_line_of(error.what()) +
                                "; every setting keeps its default");
        return read;
    }
    const auto line_name = [&file_name](std::uint_least32_t line) {
        return file_name + " line " + std::to_string(line);
    };
    const auto warn = [&](std::uint_least32_t line, const std::string& what) {
        read.warnings.push_back(line_name(line) + ": " + what);
    };
    // Taken in the order of the file, so that of two settings that want the
    // same key the later one is refused.
    std::vector<Entry> entries;
    // Holds only key settings whose lists were accepted. One that failed stays empty and so counts
    // as a default when clashes are judged.
    std::array<std::optional<KeySetting>, key_control_count> key_settings;
    for (const auto& [table, contents] : document.as_table()) {
        // clang 14 (the fuzz build's) captures no structured binding.
        const std::string& name = table;
        const bool known = std::any_of(table_rules.begin(), table_rules.end(),
                                       [&name](const TableRule& rule) { return rule.name == name; });
        if (!contents.is_table() || !known) {
            // A known name that is not a table, such as window = 3, lands here too and is reported
            // as a setting outside a table.
            entries.push_back({table, "", &contents, contents.location().line()});
            continue;
        }
        for (const auto& [key, value] : contents.as_table())
            entries.push_back({table, key, &value, value.location().line()});
    }
    // toml11's default table is a hash map and keeps no file order. Table and key settle ties, so
    // entries on one line are handled in the same order on each run.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.line, a.table, a.key) < std::tie(b.line, b.table, b.key);
    });
    for (const Entry& entry : entries) {
        if (entry.key.empty()) {
            warn(entry.line, (entry.value->is_table() ? "unknown table [" : "unknown setting \"") +
                                 entry.table + (entry.value->is_table() ? "]" : "\" outside a table"));
            continue;
        }
        const auto& rules = setting_rules();
        const auto rule = std::find_if(rules.begin(), rules.end(), [&entry](const SettingRule& r) {
            return r.table == entry.table && r.key == entry.key;
        });
        if (rule == rules.end()) {
            warn(entry.line, "unknown setting \"" + entry.key + "\" in [" + entry.table + "]");
            continue;
        }
        // The rule stores the value as it checks it; the branches after it run only on success.
        // That is what allows names_in to skip type checks, and why scale_line stays empty for a
        // refused scale.
        if (const std::string fault = rule->apply(*entry.value, read.settings); !fault.empty())
            warn(entry.line, entry.table + "." + entry.key + ": " + fault + "; it keeps its default");
        else if (const auto control = key_control_of(entry.table, entry.key))
            key_settings[*control] = KeySetting{entry.line, names_in(*entry.value)};
        else if (entry.table == "window" && entry.key == "scale")
            read.scale_line = line_name(entry.line);
    }
    // Has to follow the loop: it needs every accepted binding in place, and its warnings come
    // after those of single entries.
    refuse_shared_keys(key_settings, read.settings.keys, warn);
    return read;
}

}  // namespace

// The order matters: toml11 gets only text that has passed both checks. Size is not checked here
// but in read_settings_file, so a caller with a text of its own must bound it first.
ReadSettings parse_settings(const std::string& text, const std::string& file_name) {
    ReadSettings read;
    // A TOML file is UTF-8 throughout. toml11 refuses other bytes itself,
    // except that inside a literal string ('...') its report of them reads
    // past its buffer: such a file is refused here first.
    if (const std::optional<std::size_t> at = first_non_utf8(text)) {
        const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*at), '\n') + 1;
        read.warnings.push_back(file_name + " line " + std::to_string(line) +
                                ": bytes that are not UTF-8 text; every setting keeps its default");
        return read;
    }
    if (nesting_of(text) > deepest_nesting) {
        read.warnings.push_back(file_name + ": nested deeper than " + std::to_string(deepest_nesting) +
                                " levels; every setting keeps its default");
        return read;
    }
    read = parse_document(text, file_name);
    // Done once for all the parser's warnings, so code that builds one may insert names from the
    // file as they are.
    for (std::string& warning : read.warnings) warning = with_controls_escaped(warning);
    if (read.warnings.size() > most_warnings) {
        // Of 13 warnings the first 10 stay and an eleventh line says 3 more. Key clashes are
        // reported last and so are the first to be folded away.
        const std::size_t more = read.warnings.size() - most_warnings;
        read.warnings.resize(most_warnings);
        read.warnings.push_back(file_name + ": and " + std::to_string(more) + " more warnings");
    }
    return read;
}

// The bytes are used only when there is no fault; otherwise the fault becomes the single warning
// and all settings are defaults.
ReadSettings read_settings_file(const std::filesystem::path& path) {
    const WholeFile file = read_whole_file(path, largest_file_bytes);
    if (file.missing) return {};
    if (file.fault.empty()) return parse_settings(file.bytes, utf8_text(path));
    ReadSettings read;
    read.warnings.push_back("cannot read the settings file " + utf8_text(path) + ": " + file.fault +
                            "; every setting keeps its default");
    return read;
}

// Walks the same rules the reader uses, so a new rule appears in the written file without a change
// here.
std::string default_settings_text() {
    std::string text =
        "# Vornlisk's settings. The game reads this file when it opens its window\n"
        "# (never in a headless run) and never writes it; options on the command\n"
        "# line win over it. A setting that cannot be used is reported with its\n"
        "# line and keeps its default.\n";
    // Splits the text so that each line gets its own "# "; a second line without it would be read
    // as TOML.
    const auto comment = [&text](const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) text += "# " + line + "\n";
    };
    for (const TableRule& table : table_rules) {
        text += "\n";
        comment(table.comment);
        text += "[" + table.name + "]\n";
        for (const SettingRule& rule : setting_rules()) {
            if (rule.table != table.name) continue;
            comment(rule.comment);
            // The default is already TOML, quotes included, and goes in as it is. Writing scale =
            // 0 is not quite the same as leaving it out: reading it back stores 0, while without
            // the line the field stays empty.
            text += rule.key + " = " + rule.default_value + "\n";
        }
    }
    return text;
}

std::string write_default_settings(const std::filesystem::path& path) {
    std::error_code error;
    // exists follows links and says no for one whose target is gone, so the link itself is tested
    // as well and left in place.
    if (std::filesystem::exists(path, error) || std::filesystem::is_symlink(path, error))
        return utf8_text(path) + " exists; it is left as it is";
    // A bare file name has no parent, and there is no folder to make.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        // The error decides, not the return value, which is false also when the folder was there
        // already.
        if (error) return "cannot make the folder " + utf8_text(path.parent_path()) + ": " + error.message();
    }
    const std::string fault = write_new_file(path, default_settings_text());
    // The file may have appeared since the test above; write_new_file reports that as "exists",
    // and the player gets the same message.
    if (fault == "exists") return utf8_text(path) + " exists; it is left as it is";
    if (!fault.empty()) return "cannot write " + utf8_text(path) + ": " + fault;
    return {};
}

}  // namespace vornlisk
