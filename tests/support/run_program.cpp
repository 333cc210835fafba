/*
 * Runs a command as a child process, with both output streams piped back, and turns what it did
 * into a ProgramRun. The RunningProgram constructor forks and execs; read_until is the one loop
 * that polls the pipes, and wait_for_output and finish each give it their own stopping condition.
 * Output gathers in run_, so text read while waiting is still part of the final result. finish
 * reaps the child and sets child_ to -1, which later calls and the destructor take as already
 * done.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vornlisk::testing {

namespace {

// Takes the reason from errno, so nothing that may change errno can come between the failed call
// and this one.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Reads whatever the pipe holds; false once it is closed.
bool drain(int fd, std::string& into) {
    char block[4096];
    const ssize_t count = read(fd, block, sizeof block);
    if (count > 0) {
        into.append(block, static_cast<std::size_t>(count));
        return true;
    }
    // An interrupted read leaves the pipe open for another try; end of file and other errors count
    // as closed.
    return count < 0 && errno == EINTR;
}

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp replaces the X's in place, so this must be a writable string, and afterwards it
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "vornlisk-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ProgramRun run_program(const std::vector<std::string>& args, const std::filesystem::path& working_dir,
                       std::chrono::milliseconds timeout) {
    std::vector<std::string> command = {VORNLISK_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return run_command(command, working_dir, timeout);
}

ProgramRun run_command(const std::vector<std::string>& command, const std::filesystem::path& working_dir,
                       std::chrono::milliseconds timeout) {
    return RunningProgram(command, working_dir).finish(timeout);
}

RunningProgram::RunningProgram(const std::vector<std::string>& command,
                               const std::filesystem::path& working_dir) {
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a child of a possibly threaded process.
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string folder = working_dir.string();

    // Close-on-exec drops the child's spare pipe ends at exec, while the dup2 copies on 1 and 2
    // lack the flag and stay open. It also keeps programs executed by other children from holding
    // a write end, which would delay end of file.
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe");
    child_ = fork();
    if (child_ < 0) fail("fork");
    if (child_ == 0) {
        const int null_input = open("/dev/null", O_RDONLY);
        // A failure from here on shows up in the parent as exit status 127, not as an exception.
        // _exit leaves without running the exit handlers or flushing the stdio buffers copied from
        // the parent.
        if (null_input < 0 || dup2(null_input, 0) < 0 || dup2(out_pipe[1], 1) < 0 ||
            dup2(err_pipe[1], 2) < 0 || (!folder.empty() && chdir(folder.c_str()) != 0))
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held these write ends, its reads would never reach end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    pipes_[0] = out_pipe[0];
    pipes_[1] = err_pipe[0];
}

RunningProgram::~RunningProgram() {
    if (child_ > 0) {
        // Killed first, since the zero timeout makes finish skip the reading and go on to close
        // the pipes and reap the child.
        kill(child_, SIGKILL);
        finish(std::chrono::milliseconds(0));
    }
}

bool RunningProgram::read_until(const std::function<bool()>& done,
                                std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{pipes_[0], POLLIN, 0}, {pipes_[1], POLLIN, 0}};
    std::string* sinks[2] = {&run_.out, &run_.err};
    // The condition is tested before the deadline, so output that has already been collected
    // counts even with a zero timeout.
    while (!done()) {
        if (pipes_[0] < 0 && pipes_[1] < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // A closed pipe is -1 here, and poll passes over negative descriptors.
        fds[0].fd = pipes_[0];
        fds[1].fd = pipes_[1];
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) fail("poll");
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up may come alone, and the read
            // then finds the end of file.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            if (!drain(fds[i].fd, *sinks[i])) {
                close(pipes_[i]);
                pipes_[i] = -1;
            }
        }
    }
    return true;
}

bool RunningProgram::wait_for_output(std::string_view text, std::chrono::milliseconds timeout) {
    // Searches all the output so far on each pass, so text split between two reads is still found.
    return read_until([&] { return run_.out.find(text) != std::string::npos; },
                      std::chrono::steady_clock::now() + timeout);
}

ProgramRun RunningProgram::finish(std::chrono::milliseconds timeout) {
    if (child_ <= 0) return run_;
    if (!read_until([&] { return pipes_[0] < 0 && pipes_[1] < 0; },
                    std::chrono::steady_clock::now() + timeout)) {
        run_.timed_out = true;
        kill(child_, SIGKILL);
    }
    for (int& fd : pipes_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int status = 0;
    rusage usage{};
    while (wait4(child_, &status, 0, &usage) < 0)
        if (errno != EINTR) fail("wait4");
    child_ = -1;
    run_.peak_memory_kb = usage.ru_maxrss;
    // A child that exits by itself just after the deadline still counts as timed out and keeps
    // exit status -1.
    if (WIFEXITED(status) && !run_.timed_out) run_.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run_.signal = WTERMSIG(status);
    return run_;
}

ProgramRun run_script(const TempFolder& folder, std::string_view script,
                      const std::vector<std::string>& extra_args) {
    // The temporary stream is closed at the end of this statement, so the script is on disk before
    // the program starts.
    std::ofstream(folder / "script.txt", std::ios::binary) << script;
    std::vector<std::string> args = {"--headless", "--script", "script.txt"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    return run_program(args, folder.path());
}

std::string describe(const ProgramRun& run) {
    std::string text = "exit status " + std::to_string(run.exit_status);
    if (run.signal != 0) text += ", signal " + std::to_string(run.signal);
    if (run.timed_out) text += ", killed after the timeout";
    return text + "; stderr: " + run.err;
}

}  // namespace vornlisk::testing
