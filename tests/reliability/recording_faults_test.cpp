// What --record writes, whatever becomes of the file or the session: it is
// written through the one descriptor its creation made, it stays a script
// that replays, and a write that fails is said with its reason and leaves
// nothing behind.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "host/common/recording_file.h"
#include "host/common/script.h"
#include "support/folder_listing.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t ms = 1'000'000;

TEST(RecordingFaults, whatever_a_recording_writes_replays) {
    struct Case {
        const char* name;
        std::function<void(ScriptRecorder&, std::int64_t)> event;  // the i-th event
        std::int64_t events;
    };
    const KeyPress unnamed{0, 200, false};  // recorded as a comment line
    const Case cases[] = {
        {"a key every millisecond",
         [](ScriptRecorder& r, std::int64_t i) {
             r.record_key(i * ms, {'a', 0, false});
         },
         1'000'100},
        {"keys that no line gives", [&](ScriptRecorder& r, std::int64_t i) { r.record_key(i * ms, unnamed); },
         400'000},
        {"a click a day",
         [](ScriptRecorder& r, std::int64_t i) { r.record_mouse(i * 24 * 3600 * 1000 * ms, 1, 2, 1); }, 9},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        int told = 0;
        ScriptRecorder recorder(out, [&told] { ++told; });
        for (std::int64_t i = 1; i <= c.events; ++i) c.event(recorder, i);
        recorder.record_end((c.events + 1) * ms);
        recorder.record_quit((c.events + 1) * ms);
        EXPECT_TRUE(recorder.full()) << c.name;
        EXPECT_EQ(told, 1) << c.name;
        const std::string text = out.str();
        EXPECT_LE(text.size(), max_script_bytes) << c.name;
        const ParsedScript replay = parse_script(text, "recording.txt");
        EXPECT_TRUE(replay.ok()) << c.name << ": " << replay.error;
    }
}

std::size_t opens_of(int watch, const std::string& name) {
    std::size_t count = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_OPEN) != 0 && event->len > 0 && name == event->name) ++count;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return count;
}

// The file is opened once, when it is made: a link put at its name after
// that (which a second open by name would follow) changes nothing.
TEST(RecordingFaults, the_recording_is_written_through_the_descriptor_that_made_it) {
    TempFolder folder;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_OPEN), 0);
    RecordingFile recording;
    ASSERT_TRUE(recording.open(folder / "session.txt"));
    fs::rename(folder / "session.txt", folder / "moved.txt");
    fs::create_symlink(folder / "outside.txt", folder / "session.txt");
    recording.recorder()->record_key(5 * ms, {'a', 0, false});
    recording.recorder()->record_quit(6 * ms);
    EXPECT_TRUE(recording.finish());
    EXPECT_EQ(opens_of(watch, "session.txt"), 1u);
    close(watch);
    EXPECT_FALSE(fs::exists(folder / "outside.txt"));
    std::ifstream moved(folder / "moved.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), "wait 5\nkey a\nwait 1\nquit\n");
}

// Under `ulimit -f 2` every file the run writes outgrows 2 KiB: each write
// fails with its reason (SIGXFSZ used to kill the program and leave them
// cut short), and none is left behind.
TEST(RecordingFaults, files_past_a_file_size_limit_are_said_and_removed) {
    TempFolder folder;
    std::string script = "wait 14000\nmouse 300 90 1\nwait 20\nmouse 300 90 0\nwait 500\n";
    for (int i = 0; i < 400; ++i) script += "key z\nwait 20\n";
    script += "shot duel.png\nwait 100\n";
    std::ofstream(folder / "s.txt") << script;
    const ProgramRun run =
        run_command({"bash", "-c",
                     "ulimit -f 2 && exec \"$0\" --headless --computer bryx --script s.txt "
                     "--record rec.txt --audio-out a.wav",
                     VORNLISK_BINARY},
                    folder.path());
    EXPECT_EQ(run.signal, 0) << describe(run);
    EXPECT_EQ(run.exit_status, 1) << describe(run);
    EXPECT_NE(run.err.find("vornlisk: cannot write rec.txt: File too large (the recording is removed)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("vornlisk: sound file: File too large (the sound file is removed)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("duel.png"), std::string::npos) << run.err;
    const std::map<std::string, std::string> left = folder_listing(folder.path());
    ASSERT_EQ(left.size(), 1u) << "more than the script is left: " << left.rbegin()->first;
    EXPECT_EQ(left.begin()->first, "s.txt");
}

}  // namespace
}  // namespace vornlisk::testing
