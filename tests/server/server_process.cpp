/*
 * Runs the server binary as a child process and watches it through its log file and its exit
 * status. The constructor forks, sends the child's output to the file and polls that file until
 * the listening line gives the port. pid_ is shared by the methods: it is positive while a child
 * may need a signal or a wait, and goes back to -1 once the child is reaped, so that no later
 * signal can reach another process that was given the same number.
 */
#include "server/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vornlisk::testing {

namespace {

constexpr auto start_wait = std::chrono::seconds(30);
constexpr auto poll_interval = std::chrono::milliseconds(10);

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& options) {
    // Port 0 makes the system choose a free port, so servers of tests that run at the same time do
    // not collide.
    std::vector<std::string> command = {VORNLISK_SERVER_BINARY, "--listen", "127.0.0.1:0"};
    command.insert(command.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into command, which must stay unchanged until execv. execv also needs the
    // closing null pointer.
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string log_file = (folder_ / "server.log").string();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // The child leaves by _exit on failure, so it runs none of the destructors and exit handlers
    // it inherited from the test program.
    if (pid_ == 0) {
        const int log = open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null_input = open("/dev/null", O_RDONLY);
        if (log < 0 || null_input < 0 || dup2(null_input, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // std::regex is left out: GCC 12's <regex> warns of an uninitialised
    // member under the sanitizers, which -Werror makes an error.
    const std::string listening = "listening on 127.0.0.1 port ";
    const auto deadline = std::chrono::steady_clock::now() + start_wait;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = log();
        const std::size_t at = text.find(listening);
        const std::size_t digits = at == std::string::npos ? at : at + listening.size();
        // The file may be read while the line is still being written; without a digit at this
        // place std::stoi would throw.
        if (digits != std::string::npos && digits < text.size() && text[digits] >= '0' &&
            text[digits] <= '9') {
            port_ = static_cast<std::uint16_t>(std::stoi(text.substr(digits)));
            return;
        }
        // A server that fails at once is noticed here, so its log is reported without waiting out
        // the deadline.
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("vornlisk-server ended at start: " + text);
        }
        std::this_thread::sleep_for(poll_interval);
    }
    throw std::runtime_error("vornlisk-server did not start listening: " + log());
}

ServerProcess::~ServerProcess() {
    // Going through stop() also reaps the child, which would otherwise stay behind as a zombie.
    if (pid_ > 0) stop(SIGKILL);
}

std::string ServerProcess::log() const {
    std::ifstream in(folder_ / "server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ServerProcess::log_shows(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + start_wait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (log().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(poll_interval);
    }
    return false;
}

void ServerProcess::send_signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

int ServerProcess::wait_for_exit() {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + start_wait;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs, so the loop ends only when it is
    // reaped.
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    pid_ = -1;
    // A child ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vornlisk::testing
