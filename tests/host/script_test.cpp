/*
 * Feeds script text to parse_script and read_script_file and compares the timed commands or the
 * error message that come back. Tables of keys, bad lines and links drive the loops and the
 * parameterised test, so a new rule mostly needs a new row. The parser tests work on text alone,
 * while the ScriptFile fixture adds a real folder, since symbolic links can only be found on disk.
 * The last tests go the other way: ScriptRecorder writes events as script lines, and the parser
 * must read them back as the same commands.
 */
#include "host/common/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "support/case_name.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using Kind = ScriptCommand::Kind;
// Nanoseconds in a millisecond: scripts count in milliseconds, commands and recorded events in
// nanoseconds.
constexpr std::int64_t ms = 1'000'000;

// A key name as written after "key", with the key press it must give.
struct KeyCase {
    const char* argument;
    KeyPress key;
};

// The key values are character, scan code and modifier_only, in that order. A key with a character
// has scan code 0, and a key such as Up has character 0 and its scan code instead. Names of
// several letters are read in any case, but a single character keeps its own: "z" and "Z" differ.
// Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+C is 3 and Ctrl+Z is 26.
const KeyCase key_cases[] = {
    {"z", {'z', 0, false}},       {"Z", {'Z', 0, false}},     {"5", {'5', 0, false}},
    {"-", {'-', 0, false}},       {"#", {'#', 0, false}},     {"Space", {' ', 0, false}},
    {"Escape", {27, 0, false}},   {"escape", {27, 0, false}}, {"Enter", {13, 0, false}},
    {"Backspace", {8, 0, false}}, {"Tab", {9, 0, false}},     {"Up", {0, 72, false}},
    {"DOWN", {0, 80, false}},     {"Left", {0, 75, false}},   {"Right", {0, 77, false}},
    {"Home", {0, 71, false}},     {"End", {0, 79, false}},    {"Insert", {0, 82, false}},
    {"Delete", {0, 83, false}},   {"F1", {0, 59, false}},     {"f5", {0, 63, false}},
    {"F10", {0, 68, false}},      {"Shift", {0, 0, true}},    {"Ctrl", {0, 0, true}},
    {"Alt", {0, 0, true}},        {"Ctrl+C", {3, 0, false}},  {"ctrl+c", {3, 0, false}},
    {"Ctrl+A", {1, 0, false}},    {"Ctrl+Z", {26, 0, false}}, {"Ctrl+Break", {0, 0, false}},
    {"CapsLock", {0, 0, true}},   {"numlock", {0, 0, true}},  {"ScrollLock", {0, 0, true}},
};

// All three fields are needed: Ctrl+Break and Shift both have character 0 and scan code 0, and
// only modifier_only tells them apart.
bool same(const KeyPress& a, const KeyPress& b) {
    return a.character == b.character && a.scan_code == b.scan_code && a.modifier_only == b.modifier_only;
}

TEST(ScriptKeys, every_key_name_gives_its_key_press) {
    for (const KeyCase& c : key_cases) {
        const ParsedScript parsed = parse_script(std::string("key ") + c.argument + "\n", "s");
        ASSERT_TRUE(parsed.ok()) << c.argument << ": " << parsed.error;
        // Stops here on a wrong count, since the next line takes the first command without a check
        // of its own.
        ASSERT_EQ(parsed.script.commands.size(), 1u) << c.argument;
        const ScriptCommand& command = parsed.script.commands[0];
        EXPECT_EQ(command.kind, Kind::Key) << c.argument;
        EXPECT_TRUE(same(command.key, c.key))
            << c.argument << " gave character " << int(command.key.character) << " scan "
            << int(command.key.scan_code) << " modifier " << command.key.modifier_only;
    }
}

// Compares key presses and not names, because several names share one press: Shift, Ctrl, Alt and
// the lock keys all give {0, 0, true}, so the recorded name can be another than the one in the
// table.
TEST(ScriptKeys, every_recordable_key_reads_back_as_itself) {
    for (const KeyCase& c : key_cases) {
        const auto name = name_of_key(c.key);
        ASSERT_TRUE(name) << c.argument;
        const auto key = key_from_name(*name);
        ASSERT_TRUE(key) << *name;
        EXPECT_TRUE(same(*key, c.key)) << c.argument << " recorded as " << *name;
    }
}

TEST(ScriptKeys, keys_without_a_script_name_have_none) {
    EXPECT_FALSE(name_of_key({0xE9, 0, false}));  // a character beyond ASCII
    EXPECT_FALSE(name_of_key({0, 30, false}));    // an extended key the game never reads
    // Names that look like those in the table but lie just outside it: F10 is a key and F11 is
    // not, and Ctrl goes with a letter but not with a digit.
    EXPECT_FALSE(key_from_name("F11"));
    EXPECT_FALSE(key_from_name("Ctrl+1"));
    EXPECT_FALSE(key_from_name(""));
}

struct MalformedCase {
    const char* script;
    int line;
    const char* fault;  // a part of the message
};

const MalformedCase malformed_cases[] = {
    {"jump 5\n", 1, "unknown command \"jump\""},
    {"# fine\n\nWAIT 5\n", 3, "unknown command \"WAIT\""},
    {"wait\n", 1, "expected \"wait MS\""},
    {"wait 5 6\n", 1, "expected \"wait MS\""},
    {"wait -1\n", 1, "not \"-1\""},
    {"wait 1.5\n", 1, "not \"1.5\""},
    {"wait 10ms\n", 1, "not \"10ms\""},
    {"wait +5\n", 1, "not \"+5\""},
    {"wait 86400001\n", 1, "from 0 to 86400000"},
    {"wait 99999999999999999999999\n", 1, "from 0 to 86400000"},
    {"wait 86400000\nwait 86400000\nwait 86400000\nwait 86400000\nwait 86400000\nwait 86400000\nwait "
     "86400000\nwait 1\n",
     8, "more than 7 days"},
    {"key\n", 1, "expected \"key K\""},
    {"key a b\n", 1, "expected \"key K\""},
    {"key Spacebar\n", 1, "unknown key \"Spacebar\""},
    {"key F11\n", 1, "unknown key \"F11\""},
    {"type\n", 1, "expected \"type TEXT\""},
    {"type \n", 1, "expected \"type TEXT\""},
    {"mouse 1 2\n", 1, "expected \"mouse X Y B\""},
    {"mouse 1 2 3 4\n", 1, "expected \"mouse X Y B\""},
    {"mouse 640 0 0\n", 1, "mouse X"},
    {"mouse -1 0 0\n", 1, "mouse X"},
    {"mouse 0 350 0\n", 1, "mouse Y"},
    {"mouse 0 0 8\n", 1, "mouse B"},
    {"mouse 0 0 x\n", 1, "mouse B"},
    {"shot\n", 1, "expected \"shot FILE.png\""},
    {"shot a.png b.png\n", 1, "expected \"shot FILE.png\""},
    {"shot a.gif\n", 1, "ending in .png"},
    {"shot .png\n", 1, "ending in .png"},
    {"shot /tmp/a.png\n", 1, "shot \"/tmp/a.png\" is an absolute path"},
    {"shot //a.png\n", 1, "is an absolute path"},
    {"wait 1\nshot ../a.png\n", 2, "shot \"../a.png\" has a \"..\" part"},
    {"shot sub/../../a.png\n", 1, "has a \"..\" part"},
    {"shot sub/../a.png\n", 1, "has a \"..\" part"},  // inside again, but refused all the same
    // Names that Windows reads as something other than a file in the folder
    // are refused on every system.
    {"shot ..\\x.png\n", 1, "shot \"..\\x.png\" has a \"..\" part"},
    {"shot sub\\..\\..\\x.png\n", 1, "has a \"..\" part"},
    {"shot \\x.png\n", 1, "is an absolute path"},
    {"shot \\\\server\\share\\x.png\n", 1, "is an absolute path"},
    {"shot C:x.png\n", 1, "shot \"C:x.png\" names a drive"},
    {"shot c:\\x.png\n", 1, "names a drive"},
    {"shot x.png:hidden.png\n", 1, "has a \":\""},
    {"shot NUL.png\n", 1, "has the part \"NUL.png\", which is a device on Windows"},
    {"shot con.PNG\n", 1, "which is a device"},
    {"shot aux.tar.png\n", 1, "which is a device"},
    {"shot COM1.png\n", 1, "which is a device"},
    {"shot lpt9.png\n", 1, "which is a device"},
    {"shot sub/nul/x.png\n", 1, "has the part \"nul\""},
    {"shot sub./x.png\n", 1, "has the part \"sub.\" ending in a dot or a blank"},
    {"quit now\n", 1, "quit takes no arguments"},
    {"type caf\xC3\xA9\n", 1, "invalid character (byte 0xC3) in column 9"},
    {"key \x1b\n", 1, "invalid character (byte 0x1B)"},
    {"\x89PNG\r\n", 1, "invalid character (byte 0x89) in column 1"},
};

TEST(ScriptParser, every_malformed_line_is_refused_with_its_line_number) {
    for (const MalformedCase& c : malformed_cases) {
        const ParsedScript parsed = parse_script(c.script, "moves.txt");
        EXPECT_FALSE(parsed.ok()) << c.script;
        EXPECT_NE(parsed.error.find("script moves.txt line " + std::to_string(c.line) + ": "),
                  std::string::npos)
            << c.script << " gave: " << parsed.error;
        EXPECT_NE(parsed.error.find(c.fault), std::string::npos) << c.script << " gave: " << parsed.error;
        EXPECT_TRUE(parsed.script.commands.empty());
    }
}

TEST(ScriptParser, nul_byte_inside_a_line_is_refused) {
    // The length is given because a string built from the literal alone would end at the NUL. It
    // counts 7 bytes for the first line and 8 for the second, where "key a" fills columns 1 to 5
    // and the NUL stands in column 6.
    const std::string text("wait 1\nkey a\0b\n", 15);
    const ParsedScript parsed = parse_script(text, "s");
    EXPECT_NE(parsed.error.find("script s line 2: NUL byte in column 6"), std::string::npos) << parsed.error;
}

TEST(ScriptParser, over_long_line_is_refused) {
    // The "# " makes the line two characters longer than the limit. Being a comment does not
    // excuse it, and the good line before it shows that the message counts lines.
    const std::string text = "key a\n# " + std::string(max_script_line_length, 'x') + "\n";
    EXPECT_NE(parse_script(text, "s").error.find("line 2: line longer than"), std::string::npos);
}

// A wait makes no command of its own but moves the time for what follows: the commands come at 0,
// 100, 100, 150 and 150 ms. The text also mixes in a comment, an empty line, a line of blanks,
// indents by blanks and by a tab, a CR before a line end and a last line with no line end.
TEST(ScriptParser, waits_set_the_time_of_the_commands_after_them) {
    const ParsedScript parsed = parse_script(
        "# a comment\n\n   \nkey a\nwait 100\n  key Enter\r\nwait 0\nmouse 639 349 7\nwait 50\nshot "
        "out/a.PNG\n"
        "\tquit\nwait 5",
        "s");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const auto& commands = parsed.script.commands;
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].at_ns, 0);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[1].at_ns, 100 * ms);
    EXPECT_EQ(commands[1].key.character, 13);
    EXPECT_EQ(commands[2].kind, Kind::Mouse);
    EXPECT_EQ(commands[2].at_ns, 100 * ms);
    EXPECT_EQ(commands[2].x, 639);
    EXPECT_EQ(commands[2].y, 349);
    EXPECT_EQ(commands[2].buttons, 7);
    EXPECT_EQ(commands[3].kind, Kind::Shot);
    // The ending is accepted in capitals, and the name is kept as written, not put into small
    // letters.
    EXPECT_EQ(commands[3].shot_name, "out/a.PNG");
    EXPECT_EQ(commands[3].at_ns, 150 * ms);
    EXPECT_EQ(commands[4].kind, Kind::Quit);
    // The last wait counts although it stands after quit and no command follows it: 150 + 5 ms.
    EXPECT_EQ(parsed.script.end_ns, 155 * ms);
}

// One blank parts "type" from its text and the second belongs to the text, so the typed string
// begins with a blank. All characters share the time and the line number of their type line.
TEST(ScriptParser, type_presses_every_character_after_the_first_blank) {
    const ParsedScript parsed = parse_script("wait 7\ntype  no, thanks\n", "s");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    std::string typed;
    for (const ScriptCommand& command : parsed.script.commands) {
        EXPECT_EQ(command.kind, Kind::Key);
        EXPECT_EQ(command.at_ns, 7 * ms);
        EXPECT_EQ(command.line, 2);
        // Typed characters come as characters only, like "key z" and unlike the arrow keys.
        EXPECT_EQ(command.key.scan_code, 0);
        typed += static_cast<char>(command.key.character);
    }
    EXPECT_EQ(typed, " no, thanks");
}

TEST(ScriptParser, empty_script_has_run_out_at_once) {
    const ParsedScript parsed = parse_script("", "s");
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(parsed.script.commands.empty());
    EXPECT_EQ(parsed.script.end_ns, 0);
}

// Dots are harmless unless a whole part is "..": "..a.png" and "sub/..png" are ordinary file
// names. Of the device names with a number, COM1 is refused while com0 and com10 pass.
TEST(ScriptParser, shot_names_inside_the_folder_are_taken_as_written) {
    for (const char* name :
         {"a.png", "A.PnG", "sub/a.png", "sub/deeper/a.png", "./a.png", "sub//a.png", "..a.png", "a..png",
          "...png", "sub/..png", "-.png",
          // near the names that Windows keeps for its devices, but none of them
          "console.png", "nullify.png", "com0.png", "com10.png", "lpt.png", "con_.png", "sub\\a.png"}) {
        const ParsedScript parsed = parse_script(std::string("shot ") + name + "\n", "s");
        ASSERT_TRUE(parsed.ok()) << name << ": " << parsed.error;
        // Nothing is tidied up: "./a.png", "sub//a.png" and "sub\a.png" keep their dots and
        // slashes.
        EXPECT_EQ(parsed.script.commands.at(0).shot_name, name);
    }
}

// A script read from a file, with the folder its shots go to.
class ScriptFile : public ::testing::Test {
protected:
    // The outside folder lies next to the shots folder, so a link in shots can reach it by
    // "../outside". The folders must be there before open, and the ASSERT ends a test whose shots
    // folder did not open.
    void SetUp() override {
        std::filesystem::create_directories(folder_ / "shots" / "sub");
        std::filesystem::create_directory(folder_ / "outside");
        ASSERT_EQ(shots_.open(folder_ / "shots"), "");
    }
    // The unnamed stream is closed at the end of its statement, so the text is in the file before
    // it is read. Each call replaces the script before it.
    ParsedScript read(const std::string& text) {
        std::ofstream(folder_ / "moves.txt") << text;
        return read_script_file(folder_ / "moves.txt", shots_);
    }
    // The target is stored as given and need not exist. A relative one counts from the folder that
    // holds the link, not from the test's working folder.
    void link(const std::filesystem::path& target, const std::string& name) {
        std::filesystem::create_symlink(target, folder_ / "shots" / name);
    }

    // Declared before shots_, so it is destroyed after it.
    testing::TempFolder folder_;
    ShotFolder shots_;
};

TEST_F(ScriptFile, missing_script_file_names_the_file) {
    const ParsedScript parsed = read_script_file("/nonexistent/folder/moves.txt", shots_);
    EXPECT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error.find("cannot read script /nonexistent/folder/moves.txt"), std::string::npos)
        << parsed.error;
}

// Unlike a missing file, a folder can often be opened for reading on Linux and fails only when it
// is read.
TEST_F(ScriptFile, folder_given_as_script_is_refused) { EXPECT_FALSE(read_script_file("/", shots_).ok()); }

struct LinkCase {
    const char* name;
    const char* link;    // made in the shots folder
    const char* target;  // of the link
    const char* shot;
    const char* fault;  // a part of the message
};

// Found by GoogleTest through the namespace of LinkCase. Without it, a failing case would be shown
// as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

// The fault names the link by its path from the shots folder, so "sub/out" and not just "out". A
// link at the end of the name gets another message than one on the way there. In "./sub/a.png" the
// leading dot must not hide the link.
const LinkCase link_cases[] = {
    {"folder_link_to_outside", "out", "../outside", "out/a.png", "leads through the symbolic link \"out\""},
    {"deeper_folder_link", "sub/out", "/", "sub/out/tmp/a.png", "through the symbolic link \"sub/out\""},
    {"link_at_the_name", "a.png", "../outside/a.png", "a.png", "shot \"a.png\" is a symbolic link"},
    {"link_at_a_name_in_a_sub_folder", "sub/a.png", "/tmp/a.png", "./sub/a.png", "is a symbolic link"},
    // Even a link that stays inside is not followed: where it leads can change.
    {"link_inside_the_folder", "here", "sub", "here/a.png", "through the symbolic link \"here\""},
};

// ScriptFile is already a test class, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class ScriptFileLinks : public ScriptFile, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ScriptFileLinks, shot_through_a_symbolic_link_is_a_bad_line) {
    const LinkCase& c = GetParam();
    link(c.target, c.link);
    const ParsedScript parsed = read(std::string("wait 5\nshot fine.png\n\nshot ") + c.shot + "\n");
    EXPECT_EQ(parsed.error.rfind("script " + (folder_ / "moves.txt").string() + " line 4: ", 0), 0u)
        << parsed.error;
    EXPECT_NE(parsed.error.find(c.fault), std::string::npos) << parsed.error;
    EXPECT_TRUE(parsed.script.commands.empty());
}

INSTANTIATE_TEST_SUITE_P(Links, ScriptFileLinks, ::testing::ValuesIn(link_cases),
                         vornlisk::testing::case_name);

TEST_F(ScriptFile, shots_into_folders_not_there_yet_are_left_to_the_write) {
    // Writing into a folder that does not exist fails then and is reported;
    // reading the script has nothing against it.
    std::ofstream(folder_ / "shots" / "file") << "not a folder";
    // One shot goes into a folder that is missing, one has a plain file where its folder should
    // be, and one can be written.
    const ParsedScript parsed = read("shot missing/a.png\nshot file/a.png\nshot sub/a.png\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.script.commands.size(), 3u);
}

// Times are cut to whole milliseconds and each wait line holds the difference to the time already
// written: 1.5 and 1.9 ms both become 1, and 250 ms then needs "wait 249". The mouse at 700, -3 is
// moved to 639, 0, and of buttons 9 only the lowest three bits stay, which gives 1. The key with
// no name becomes a comment, but the wait before it is written all the same, so the shot keeps its
// time.
TEST(ScriptRecorder, recording_replays_to_the_same_commands) {
    std::ostringstream out;
    ScriptRecorder recorder(out);
    recorder.record_key(1'500'000, {'a', 0, false});       // 1.5 ms: kept as 1 ms
    recorder.record_key(1'900'000, {0, scan::up, false});  // same millisecond: no wait
    recorder.record_mouse(250 * ms, 700, -3, 9);           // kept within what a script takes
    recorder.record_key(250 * ms, {0, 0, true});
    recorder.record_key(251 * ms, {0xE9, 0, false});  // no script line gives it
    recorder.record_shot(251 * ms, "x.png");
    recorder.record_quit((251 + 2 * max_wait_ms + 4) * ms);  // longer than one wait line holds
    EXPECT_EQ(out.str(),
              "wait 1\nkey a\nkey Up\nwait 249\nmouse 639 0 1\nkey Shift\nwait 1\n"
              "# a key no script line gives: character 233, scan code 0\nshot x.png\n"
              "wait 86400000\nwait 86400000\nwait 4\nquit\n");
    const ParsedScript replay = parse_script(out.str(), "recorded");
    ASSERT_TRUE(replay.ok()) << replay.error;
    // Seven events were recorded, but the comment line gives no command.
    ASSERT_EQ(replay.script.commands.size(), 6u);
    // Up was pressed at 1.9 ms and comes back at 1 ms: a replay is true to the millisecond, not to
    // the nanosecond.
    EXPECT_EQ(replay.script.commands[1].at_ns, 1 * ms);
    EXPECT_EQ(replay.script.commands[2].at_ns, 250 * ms);
    EXPECT_EQ(replay.script.commands[4].shot_name, "x.png");
    EXPECT_EQ(replay.script.commands[5].kind, Kind::Quit);
    // The three waits that share the long pause add up to it exactly, so splitting loses no time.
    EXPECT_EQ(replay.script.commands[5].at_ns, (251 + 2 * max_wait_ms + 4) * ms);
}

TEST(ScriptRecorder, every_event_is_in_the_file_as_soon_as_it_is_recorded) {
    const testing::TempFolder folder;
    const std::filesystem::path path = folder / "recording.txt";
    // Opens the file anew for each look, so it sees only what has left the recorder's stream. Text
    // still held in that stream's buffer would be missing.
    const auto file_text = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        std::ofstream file(path, std::ios::binary);
        ScriptRecorder recorder(file);
        // Each kind of event, read back while the stream is still open, as
        // a program killed at that moment would leave it.
        recorder.record_key(2 * ms, {'a', 0, false});
        EXPECT_EQ(file_text(), "wait 2\nkey a\n");
        recorder.record_mouse(3 * ms, 10, 20, 1);
        EXPECT_EQ(file_text(), "wait 2\nkey a\nwait 1\nmouse 10 20 1\n");
        recorder.record_shot(3 * ms, "s.png");
        EXPECT_EQ(file_text(), "wait 2\nkey a\nwait 1\nmouse 10 20 1\nshot s.png\n");
        recorder.record_quit(4 * ms);
        EXPECT_EQ(file_text(), "wait 2\nkey a\nwait 1\nmouse 10 20 1\nshot s.png\nwait 1\nquit\n");
    }
}

}  // namespace
}  // namespace vornlisk
