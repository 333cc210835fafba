#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vornlisk::testing {

// What one run of the built vornlisk binary did.
struct ProgramRun {
    int exit_status = -1;  // -1 when it did not exit by itself
    int signal = 0;        // the signal that ended it, if any
    bool timed_out = false;
    long peak_memory_kb = 0;  // the child's peak resident set size
    std::string out;
    std::string err;
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

constexpr std::chrono::seconds program_timeout{120};

// Runs the binary with args in working_dir (stdin from /dev/null) and
// collects its output. A run that outlasts the timeout is killed and
// reported as timed out: a test never hangs on it.
ProgramRun run_program(const std::vector<std::string>& args, const std::filesystem::path& working_dir,
                       std::chrono::milliseconds timeout = program_timeout);
// The same for any command: its first word is looked up on PATH, so that the
// binary can be run through a tool (setpriv, valgrind, xvfb-run).
ProgramRun run_command(const std::vector<std::string>& command, const std::filesystem::path& working_dir,
                       std::chrono::milliseconds timeout = program_timeout);

// The binary (or any command, as run_command takes it) running in the
// background, its output collected as it comes; killed if still running
// when the object goes.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& command, const std::filesystem::path& working_dir);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Reads its output until standard output holds text; false if it did
    // not within the timeout, or ended first.
    bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout);
    const std::string& out() const { return run_.out; }
    // Reads the rest of its output and waits for it to end, killing it after
    // the timeout.
    ProgramRun finish(std::chrono::milliseconds timeout = program_timeout);

private:
    bool read_until(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);
    pid_t child_ = -1;
    int pipes_[2] = {-1, -1};  // its standard output and error
    ProgramRun run_;
};

// A headless run: the script goes to script.txt in the folder, which is also
// the working directory, so `shot a.png` lands in it. extra_args follow
// "--headless --script script.txt".
ProgramRun run_script(const TempFolder& folder, std::string_view script,
                      const std::vector<std::string>& extra_args = {});

// Exit status, signal and standard error of a run, for failure messages.
std::string describe(const ProgramRun& run);

}  // namespace vornlisk::testing
