/*
 * Follows the settings file from its text to key bindings and back. parse_settings turns TOML text
 * into a ReadSettings with the settings, the warnings and the place that set the scale;
 * read_settings_file does it for a path, and write_default_settings and default_settings_path
 * cover creating and locating the file. A fault costs the setting it is in, or the whole file when
 * the text cannot be parsed, and most tests compare the warnings word for word. Keys are judged on
 * the bindings of the whole file, since two actions may not share one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/sdl/settings.h"
#include "reliability/scoped_environment.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

// Joins the warnings with a newline after each, so one comparison checks their number, order and
// wording, and an empty string means there were none.
std::string warnings_of(const ReadSettings& read) {
    std::string all;
    for (const std::string& warning : read.warnings) all += warning + "\n";
    return all;
}

// The position in duel_controls is also the index into KeyBindings::duel, so tests can name a
// setting instead of relying on the table's order.
std::size_t index_of_duel(std::string_view setting) {
    for (std::size_t i = 0; i < duel_controls.size(); ++i)
        if (duel_controls[i].setting == setting) return i;
    // ADD_FAILURE marks the test as failed and goes on; FAIL() would not compile here because it
    // returns from a function that has a result. The 0 merely keeps the caller's indexing in
    // range.
    ADD_FAILURE() << "no duel key " << setting;
    return 0;
}

// A key known by what the layout calls it, as "A" is in the file. The position stays UNKNOWN.
BoundKey key(SDL_Keycode code) { return BoundKey{false, code, SDL_SCANCODE_UNKNOWN}; }
// A key known by its place on the board, as "scancode:8" is in the file, whatever the layout
// prints on it.
BoundKey position(SDL_Scancode code) { return BoundKey{true, SDLK_UNKNOWN, code}; }

TEST(WindowSettings, written_defaults_read_back_as_the_defaults_without_a_warning) {
    // The text offered to a new user goes through the same parser as an edited file, so a default
    // that the parser would refuse or read differently shows up here.
    const ReadSettings read = parse_settings(default_settings_text(), "vornlisk.toml");
    EXPECT_EQ(warnings_of(read), "");
    const Settings defaults;
    EXPECT_EQ(read.settings.scale, 0);
    EXPECT_EQ(read.settings.volume_percent, defaults.volume_percent);
    EXPECT_EQ(read.settings.repeat.delay_ns, defaults.repeat.delay_ns);
    EXPECT_EQ(read.settings.repeat.rate_per_second, defaults.repeat.rate_per_second);
    EXPECT_EQ(read.settings.keys.duel, defaults.keys.duel);
    EXPECT_EQ(read.settings.keys.hotkeys, defaults.keys.hotkeys);
    // Every duel key and hotkey is in the file, each under a comment.
    const std::string text = default_settings_text();
    // The leading newline ties the name to the start of a line, so a setting that is commented out
    // or is the tail of a longer name does not count.
    for (const DuelControl& control : duel_controls)
        EXPECT_NE(text.find("\n" + std::string(control.setting) + " = "), std::string::npos)
            << control.setting;
    for (const HotkeyControl& control : hotkey_controls)
        EXPECT_NE(text.find("\n" + std::string(control.setting) + " = "), std::string::npos)
            << control.setting;
    std::istringstream lines(text);
    std::string previous;
    // previous takes the line after the body has run, so the body sees a setting together with the
    // line above it. A setting on the very first line would fail, with previous still empty.
    for (std::string line; std::getline(lines, line); previous = line)
        if (line.find(" = ") != std::string::npos) {
            // rfind from position 0 can match at the start alone, which makes this a test for a
            // leading "# ".
            EXPECT_EQ(previous.rfind("# ", 0), 0u) << line;
        }
}

TEST(WindowSettings, the_defaults_give_the_games_keys) {
    const KeyBindings defaults = KeyBindings::defaults();
    // Letters are bound by the layout's letter and the number row by position, so that the row
    // works on layouts where its keys type other characters unshifted.
    EXPECT_EQ(defaults.duel[index_of_duel("kaldren_next_spell")], std::vector{key(SDLK_a)});
    EXPECT_EQ(defaults.duel[index_of_duel("bryx_up")], std::vector{position(SDL_SCANCODE_8)});
    // Two keys for one action, of both kinds. The comparison is on vectors, so their order counts
    // too.
    EXPECT_EQ(defaults.duel[index_of_duel("bryx_restore")],
              (std::vector{position(SDL_SCANCODE_MINUS), key(SDLK_KP_MINUS)}));
}

TEST(WindowSettings, every_setting_is_taken) {
    // The values differ from the defaults where those are known here, such as scale 3 against 0
    // and volume 40 against 100, so a setting that was skipped would be noticed.
    const ReadSettings read = parse_settings(
        "[window]\nscale = 3\nfullscreen = true\ninteger_scaling = true\n"
        "[sound]\nmute = true\nvolume = 40\n"
        "[keyboard]\nkey_repeat = \"last-key\"\nrepeat_delay_ms = 250\nrepeat_rate = 30\n"
        "[duel_keys]\nkaldren_cast = [\"Right Ctrl\", \"scancode:X\"]\nbryx_up = []\n"
        "[hotkeys]\nscreenshot = [\"Ctrl+S\", \"PrintScreen\"]\n"
        "[gamepads]\nfirst_pad = \"bryx\"\n"
        "[computer]\nmage = \"both\"\nlevel = \"hard\"\n",
        "f.toml");
    ASSERT_EQ(warnings_of(read), "");
    const Settings& s = read.settings;
    EXPECT_EQ(s.scale, 3);
    // The place that set the scale is kept as ready text, for a message written after parsing;
    // without an accepted scale it is empty.
    EXPECT_EQ(read.scale_line, "f.toml line 2");
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.integer_scaling);
    EXPECT_TRUE(s.mute);
    EXPECT_EQ(s.volume_percent, 40);
    EXPECT_EQ(s.repeat.mode, RepeatTiming::Mode::LastKey);
    // The file counts in milliseconds and the timing in nanoseconds: 250 times 1,000,000.
    EXPECT_EQ(s.repeat.delay_ns, 250'000'000);
    EXPECT_EQ(s.repeat.rate_per_second, 30.0);
    EXPECT_EQ(s.keys.duel[index_of_duel("kaldren_cast")],
              (std::vector{key(SDLK_RCTRL), position(SDL_SCANCODE_X)}));
    // An empty list is a valid binding that leaves the action without a key; it does not bring the
    // default back.
    EXPECT_TRUE(s.keys.duel[index_of_duel("bryx_up")].empty());
    // A hotkey's plain "S" becomes a position, whereas a duel key's plain "A" becomes a layout
    // letter. KMOD_CTRL has the bits of both Ctrl keys, since the file does not say which one.
    BoundKey ctrl_s = position(SDL_SCANCODE_S);
    ctrl_s.modifiers = KMOD_CTRL;
    EXPECT_EQ(s.keys.hotkeys[1], (std::vector{ctrl_s, position(SDL_SCANCODE_PRINTSCREEN)}));
    EXPECT_EQ(s.first_pad, Duellist::Bryx);
    EXPECT_EQ(s.computer, ComputerSeats::Both);
    EXPECT_EQ(s.computer_level, ComputerLevel::Hard);
}

// One faulty settings text and the exact warnings it has to produce.
struct BadSetting {
    const char* name;
    // Goes at the very start of the parsed text, so line numbers in the warnings count from its
    // first line.
    const char* text;
    const char* warnings;  // each line ends with a newline
};

// Prints the case's name in GoogleTest's messages in place of the struct's bytes; it must share
// the struct's namespace to be found.
void PrintTo(const BadSetting& c, std::ostream* out) { *out << c.name; }

class BadSettings : public ::testing::TestWithParam<BadSetting> {};

// Each fault is one line naming the file and the line; everything else in
// the file is still taken, and what was refused keeps its default.
TEST_P(BadSettings, warn_with_their_line_and_keep_the_default) {
    const BadSetting& c = GetParam();
    // The volume line is added after the fault to show whether reading went on past it. The
    // newline before it also ends a case that stops inside a comment.
    const ReadSettings read = parse_settings(std::string(c.text) + "\n[sound]\nvolume = 7\n", "my.toml");
    EXPECT_EQ(warnings_of(read), c.warnings);
    const Settings defaults;
    EXPECT_EQ(read.settings.scale, defaults.scale);
    // Empty even for the cases that hold a valid scale, because those files are refused as a
    // whole.
    EXPECT_EQ(read.scale_line, "");
    EXPECT_EQ(read.settings.repeat.mode, defaults.repeat.mode);
    EXPECT_EQ(read.settings.repeat.delay_ns, defaults.repeat.delay_ns);
    EXPECT_EQ(read.settings.repeat.rate_per_second, defaults.repeat.rate_per_second);
    EXPECT_EQ(read.settings.keys.duel, defaults.keys.duel);
    EXPECT_EQ(read.settings.keys.hotkeys, defaults.keys.hotkeys);
    EXPECT_EQ(read.settings.first_pad, defaults.first_pad);
    EXPECT_EQ(read.settings.computer, defaults.computer);
    EXPECT_EQ(read.settings.computer_level, defaults.computer_level);
    // Tells the two kinds of fault apart by their wording. "it keeps its default" concerns one
    // setting, so the volume becomes 7; "every setting keeps" means that nothing was taken, so it
    // stays at 100.
    const bool parsed = std::string(c.warnings).find("every setting keeps") == std::string::npos;
    EXPECT_EQ(read.settings.volume_percent, parsed ? 7 : 100);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSettings, BadSettings,
    ::testing::Values(
        BadSetting{"scale_out_of_range", "[window]\nscale = 11",
                   "my.toml line 2: window.scale: needs a whole number from 0 to 10; it keeps its default\n"},
        BadSetting{"scale_not_a_number", "[window]\n\nscale = \"big\"",
                   "my.toml line 3: window.scale: needs a whole number from 0 to 10; it keeps its default\n"},
        BadSetting{"flag_not_a_boolean", "[window]\nfullscreen = 1",
                   "my.toml line 2: window.fullscreen: needs true or false; it keeps its default\n"},
        BadSetting{"unknown_key", "[window]\nzoom = 2",
                   "my.toml line 2: unknown setting \"zoom\" in [window]\n"},
        BadSetting{"unknown_table", "[joystick]\nx = 1\ny = 2", "my.toml line 1: unknown table [joystick]\n"},
        BadSetting{"setting_outside_a_table", "scale = 3",
                   "my.toml line 1: unknown setting \"scale\" outside a table\n"},
        BadSetting{"repeat_mode_unknown", "[keyboard]\nkey_repeat = \"none\"",
                   "my.toml line 2: keyboard.key_repeat: needs \"each-key\" or \"last-key\"; it keeps its "
                   "default\n"},
        BadSetting{
            "repeat_delay_too_short", "[keyboard]\nrepeat_delay_ms = 0",
            "my.toml line 2: keyboard.repeat_delay_ms: needs a whole number from 100 to 2000; it keeps its "
            "default\n"},
        BadSetting{
            "repeat_rate_zero", "[keyboard]\nrepeat_rate = 0.0",
            "my.toml line 2: keyboard.repeat_rate: needs a number from 1 to 50; it keeps its default\n"},
        BadSetting{
            "repeat_rate_not_a_number", "[keyboard]\nrepeat_rate = nan",
            "my.toml line 2: keyboard.repeat_rate: needs a number from 1 to 50; it keeps its default\n"},
        BadSetting{
            "key_list_not_a_list", "[duel_keys]\nkaldren_up = \"Up\"",
            "my.toml line 2: duel_keys.kaldren_up: needs a list of key names, like [\"A\", \"scancode:8\"]; "
            "it keeps its default\n"},
        BadSetting{"unknown_key_name", "[duel_keys]\nkaldren_up = [\"Upp\"]",
                   "my.toml line 2: duel_keys.kaldren_up: no key is named \"Upp\"; it keeps its default\n"},
        BadSetting{
            "unknown_position", "[duel_keys]\nbryx_up = [\"scancode:Eight\"]",
            "my.toml line 2: duel_keys.bryx_up: no key has the position \"scancode:Eight\"; it keeps its "
            "default\n"},
        BadSetting{
            "duel_key_with_a_modifier", "[duel_keys]\nbryx_up = [\"Shift+8\"]",
            "my.toml line 2: duel_keys.bryx_up: \"Shift+8\": duel keys take no modifiers; it keeps its "
            "default\n"},
        BadSetting{
            "two_duel_keys_on_one_key", "[duel_keys]\nbryx_cast = [\"Keypad 5\", \"Z\"]",
            "my.toml line 2: duel_keys.bryx_cast: \"Z\" is already the key of duel_keys.kaldren_cast; it "
            "keeps its default\n"},
        BadSetting{
            "hotkey_on_a_duel_key", "[hotkeys]\nscreenshot = [\"Up\"]",
            "my.toml line 2: hotkeys.screenshot: \"Up\" is already the key of duel_keys.kaldren_up; it "
            "keeps its default\n"},
        BadSetting{
            "computer_mage_unknown", "[computer]\nmage = \"merlin\"",
            "my.toml line 2: computer.mage: needs \"none\", \"kaldren\", \"bryx\" or \"both\"; it keeps "
            "its default\n"},
        BadSetting{"computer_level_not_a_name", "[computer]\nlevel = 3",
                   "my.toml line 2: computer.level: needs \"easy\", \"normal\" or \"hard\"; it keeps its "
                   "default\n"},
        BadSetting{
            "first_pad_unknown", "[gamepads]\nfirst_pad = \"both\"",
            "my.toml line 2: gamepads.first_pad: needs \"kaldren\" or \"bryx\"; it keeps its default\n"},
        // A file that does not parse leaves every default, even above the fault.
        BadSetting{"missing_equals_sign", "[window]\nscale = 3\nfullscreen true",
                   "my.toml line 3: missing key-value separator `=`; every setting keeps its default\n"},
        BadSetting{"setting_given_twice", "[window]\nscale = 3\nscale = 4",
                   "my.toml line 3: value (\"scale\") already exists.; every setting keeps its default\n"},
        // Bytes that are not UTF-8, anywhere (toml11 itself read past its
        // buffer on them in a literal string).
        BadSetting{"binary_data", "[window]\nscale = \"\xff\xfe\x01\"",
                   "my.toml line 2: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"latin_1_in_a_literal_key", "[window]\n'caf\xe9' = 1",
                   "my.toml line 2: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"latin_1_in_a_literal_value", "[window]\nscale = 2\nname = 'caf\xe9'",
                   "my.toml line 3: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"latin_1_in_a_multiline_literal", "[window]\nname = '''\none\ncaf\xe9'''",
                   "my.toml line 4: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"latin_1_in_a_comment", "# caf\xe9\n[window]\nscale = 2",
                   "my.toml line 1: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"overlong_slash", "[window]\nscale = 2 # \xc0\xaf",
                   "my.toml line 2: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"surrogate", "# \xed\xa0\x80",
                   "my.toml line 1: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"past_u_10ffff", "# \xf4\x90\x80\x80",
                   "my.toml line 1: bytes that are not UTF-8 text; every setting keeps its default\n"},
        BadSetting{"sequence_cut_short", "[window]\nscale = 2 # \xe2\x82",
                   "my.toml line 2: bytes that are not UTF-8 text; every setting keeps its default\n"}),
    [](const ::testing::TestParamInfo<BadSetting>& param_info) {
        // The names become parts of test names, so a new case needs a unique one made of letters,
        // digits and underscores.
        return std::string(param_info.param.name);
    });

// Of two settings that want one key, the later line is refused, whatever
// order the two come in the table of settings; the warning names both lines.
TEST(WindowSettings, of_two_settings_on_one_key_the_later_line_is_refused) {
    const ReadSettings read =
        parse_settings("[duel_keys]\nbryx_cast = [\"X\"]\nkaldren_cast = [\"X\"]\n", "my.toml");
    // The earlier setting is named with its line because the file gave it the key. Where a key is
    // held by default, as in the case two_duel_keys_on_one_key, there is no line to name.
    EXPECT_EQ(warnings_of(read),
              "my.toml line 3: duel_keys.kaldren_cast: \"X\" is already the key of duel_keys.bryx_cast (line "
              "2); it keeps its default\n");
    EXPECT_EQ(read.settings.keys.duel[index_of_duel("bryx_cast")], std::vector{key(SDLK_x)});
    // The refused action falls back to Z, which nobody else has taken, so the matter ends with one
    // warning.
    EXPECT_EQ(read.settings.keys.duel[index_of_duel("kaldren_cast")], std::vector{key(SDLK_z)});
    const ReadSettings hotkey =
        parse_settings("[hotkeys]\npause = [\"F5\"]\n\n[duel_keys]\nbryx_cast = [\"F5\"]\n", "my.toml");
    EXPECT_EQ(warnings_of(hotkey),
              "my.toml line 5: duel_keys.bryx_cast: \"F5\" is already the key of hotkeys.pause (line 2); it "
              "keeps its default\n");
}

// Keys are judged on the bindings of the whole file: a key may move from
// one action to another whichever of the two lines comes first.
TEST(WindowSettings, keys_may_move_between_actions_in_any_order) {
    // The first two texts swap X and Z in both orders. In the third a hotkey takes Up two lines
    // before kaldren_up gives it away; judged line by line, it would clash with the default.
    for (const char* text : {"[duel_keys]\nkaldren_cast = [\"X\"]\nbryx_cast = [\"Z\"]\n",
                             "[duel_keys]\nbryx_cast = [\"Z\"]\nkaldren_cast = [\"X\"]\n",
                             "[hotkeys]\nscreenshot = [\"Up\"]\n[duel_keys]\nkaldren_up = [\"W\"]\n"}) {
        const ReadSettings read = parse_settings(text, "my.toml");
        EXPECT_EQ(warnings_of(read), "") << text;
    }
    // No warning alone could also mean that a line was dropped without a word, so the swapped keys
    // themselves are checked.
    const ReadSettings swapped =
        parse_settings("[duel_keys]\nbryx_cast = [\"Z\"]\nkaldren_cast = [\"X\"]\n", "my.toml");
    EXPECT_EQ(swapped.settings.keys.duel[index_of_duel("bryx_cast")], std::vector{key(SDLK_z)});
    EXPECT_EQ(swapped.settings.keys.duel[index_of_duel("kaldren_cast")], std::vector{key(SDLK_x)});
}

// A refused line goes back to its default, which may clash with an earlier
// line in turn: that one is refused too, so that no key ends up shared.
TEST(WindowSettings, a_default_given_back_is_judged_again) {
    const ReadSettings read =
        parse_settings("[duel_keys]\nkaldren_left = [\"A\"]\nkaldren_next_spell = [\"A\"]\n", "my.toml");
    EXPECT_EQ(warnings_of(read),
              "my.toml line 3: duel_keys.kaldren_next_spell: \"A\" is already the key of "
              "duel_keys.kaldren_left (line 2); it keeps its default\n"
              "my.toml line 2: duel_keys.kaldren_left: \"A\" is already the key of "
              "duel_keys.kaldren_next_spell; it keeps its default\n");
    EXPECT_EQ(read.settings.keys.duel, KeyBindings::defaults().duel);
}

// The README's example of a settings file, read from the README itself.
TEST(WindowSettings, the_readmes_example_loads_without_a_warning) {
    // VORNLISK_SOURCE_DIR has to be a string literal set by the build. If the file does not open,
    // the text stays empty and the search for the opening fence fails the test.
    std::ifstream in(std::string(VORNLISK_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    const std::string text = readme.str();
    // Finds the first TOML block, so the example must stay ahead of other TOML blocks in the
    // README.
    const std::size_t start = text.find("```toml\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = text.find("```", start + 8);
    ASSERT_NE(end, std::string::npos);
    // The opening fence with its newline is 8 characters long: three backticks, "toml" and the
    // line end. The text between the fences is thus what a reader would copy.
    const ReadSettings read = parse_settings(text.substr(start + 8, end - start - 8), "vornlisk.toml");
    EXPECT_EQ(warnings_of(read), "");
    const auto& duel = read.settings.keys.duel;
    EXPECT_EQ(duel[index_of_duel("kaldren_up")], std::vector{key(SDLK_w)});
    EXPECT_EQ(duel[index_of_duel("kaldren_left")], std::vector{key(SDLK_a)});
    EXPECT_EQ(duel[index_of_duel("kaldren_right")], std::vector{key(SDLK_d)});
    // The example puts kaldren_left on A, the default of this action, so it has to move the spell
    // to Q or a warning would follow.
    EXPECT_EQ(duel[index_of_duel("kaldren_next_spell")], std::vector{key(SDLK_q)});
    EXPECT_EQ(duel[index_of_duel("kaldren_cast")], std::vector{key(SDLK_SPACE)});
    EXPECT_EQ(read.settings.scale, 3);
    EXPECT_EQ(read.settings.volume_percent, 60);
}

TEST(WindowSettings, a_missing_file_is_no_fault) {
    TempFolder folder;
    // Nothing creates none.toml. Running without a settings file is the normal first start, so it
    // passes without a warning.
    const ReadSettings read = read_settings_file(folder / "none.toml");
    EXPECT_EQ(warnings_of(read), "");
}

TEST(WindowSettings, a_file_that_cannot_be_read_is_one_warning) {
    TempFolder folder;
    // A folder under the file's name exists, unlike in the test above, and so has to be reported.
    std::filesystem::create_directory(folder / "folder.toml");
    EXPECT_EQ(warnings_of(read_settings_file(folder / "folder.toml")),
              "cannot read the settings file " + (folder / "folder.toml").string() +
                  ": it is a folder; every setting keeps its default\n");
    // 2 << 20 is 2,097,152 bytes, far past the limit of 64 KiB. One long comment is valid TOML, so
    // the size alone can be at fault. The unnamed stream closes at the end of the statement,
    // before the file is read.
    std::ofstream(folder / "huge.toml") << std::string(2 << 20, '#');
    EXPECT_NE(warnings_of(read_settings_file(folder / "huge.toml")).find("larger than 64 KiB"),
              std::string::npos);
}

TEST(WindowSettings, a_file_nested_deeper_than_settings_go_is_refused_whole) {
    // Nine opening brackets, one more than the limit of 8.
    const std::string deep = "[window]\nscale = " + std::string(9, '[') + std::string(9, ']') + "\n";
    // The warning names the file without a line, as the refusal concerns the text as a whole.
    EXPECT_EQ(warnings_of(parse_settings(deep, "deep.toml")),
              "deep.toml: nested deeper than 8 levels; every setting keeps its default\n");
    // Brackets in strings and comments are no nesting.
    const std::string brackets =
        "# [[[[[[[[[[\n[keys]\nkaldren_up = [\"[\"] # ]]]]\n"
        "kaldren_down = [\"]\"]\n[window] # {{{{{{{{{{\nscale = 2\n"
        "'[[[[[[[[[[' = 1\n";
    const ReadSettings read = parse_settings(brackets, "brackets.toml");
    // The text does give other warnings, for the unknown table [keys] and the odd name in
    // [window], so the test looks for the word "nested" alone.
    EXPECT_EQ(warnings_of(read).find("nested"), std::string::npos) << warnings_of(read);
    // A file refused for nesting would have left the scale at 0.
    EXPECT_EQ(read.settings.scale, 2) << warnings_of(read);
}

TEST(WindowSettings, utf8_text_of_every_length_reads_in_comments_keys_and_strings) {
    const std::string text =
        "# caf\xc3\xa9, \xe2\x82\xac, \xf0\x9f\x98\x80 and \xf4\x8f\xbf\xbf\n[window]\nscale = 2\n"
        "'cl\xc3\xa9' = 1\n";
    // The comment holds sequences of two, three and four bytes. The last, \xf4\x8f\xbf\xbf, is
    // U+10FFFF, the highest code point there is; the case past_u_10ffff has the one after it.
    const ReadSettings read = parse_settings(text, "utf8.toml");
    // The name comes back in the warning with its UTF-8 bytes unchanged; control characters are
    // what gets escaped.
    EXPECT_EQ(warnings_of(read), "utf8.toml line 4: unknown setting \"cl\xc3\xa9\" in [window]\n");
    EXPECT_EQ(read.settings.scale, 2);
}

TEST(WindowSettings, control_characters_in_the_files_names_are_escaped_in_one_line_warnings) {
    // The doubled backslashes reach the parser as TOML escapes, so the names it reads hold a real
    // newline, tab, escape and delete character.
    const ReadSettings read =
        parse_settings("[\"sc\\ncode:0\"]\nx = 1\n[window]\n\"a\\tb\\u001b[2J\\u007f\" = 1\n", "ctl.toml");
    // Newline and tab come out in their short forms and the other two as \x1B and \x7F. A raw
    // newline would split the warning, and a raw escape would reach the terminal as a command.
    EXPECT_EQ(warnings_of(read),
              "ctl.toml line 1: unknown table [sc\\ncode:0]\n"
              "ctl.toml line 4: unknown setting \"a\\tb\\x1B[2J\\x7F\" in [window]\n");
}

TEST(WindowSettings, warnings_stop_at_ten_and_count_the_rest) {
    std::string text;
    for (int i = 0; i < 25; ++i) text += "[unknown" + std::to_string(i) + "]\n";
    const ReadSettings read = parse_settings(text, "many.toml");
    // Ten warnings and one closing line make 11, and 25 - 10 leaves 15 for that line to count.
    // ASSERT stops the test here, because index 10 below needs that size.
    ASSERT_EQ(read.warnings.size(), 11u) << warnings_of(read);
    EXPECT_EQ(read.warnings[0], "many.toml line 1: unknown table [unknown0]");
    EXPECT_EQ(read.warnings[10], "many.toml: and 15 more warnings");
}

TEST(WindowSettings, write_makes_the_folder_and_never_writes_over_a_file) {
    TempFolder folder;
    // Neither a nor b exists yet, so writing has to create both levels.
    const std::filesystem::path path = folder / "a" / "b" / "vornlisk.toml";
    // An empty string means success; a refusal comes back as its message.
    EXPECT_EQ(write_default_settings(path), "");
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), default_settings_text());
    // Puts text unlike the defaults in the file, so that overwriting it could be told from leaving
    // it alone.
    std::ofstream(path) << "[window]\nscale = 5\n";
    EXPECT_EQ(write_default_settings(path), path.string() + " exists; it is left as it is");
    // Reading the scale of 5 back shows that the refusal left the content untouched, beyond what
    // the message claims.
    EXPECT_EQ(read_settings_file(path).settings.scale, 5);
}

TEST(WindowSettings, default_place_follows_xdg_config_home_then_home) {
    {
        // Both variables are set, so the result shows which of them goes first.
        const ScopedEnvironment config("XDG_CONFIG_HOME", "/x/config"), home("HOME", "/home/p");
        EXPECT_EQ(default_settings_path(), "/x/config/vornlisk/vornlisk.toml");
    }
    {
        // A relative XDG_CONFIG_HOME is to be ignored.
        const ScopedEnvironment config("XDG_CONFIG_HOME", "rel"), home("HOME", "/home/p");
        // The fallback adds .config to HOME, which XDG_CONFIG_HOME does not need because it names
        // the configuration folder itself.
        EXPECT_EQ(default_settings_path(), "/home/p/.config/vornlisk/vornlisk.toml");
    }
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt), home("HOME", std::nullopt);
        // With no value for either variable the path is empty, and not one relative to the working
        // directory.
        EXPECT_EQ(default_settings_path(), "");
    }
}

}  // namespace
}  // namespace vornlisk
