/*
 * Starts Xvfb as a child process, lets it choose its display number and reads that number back
 * through a pipe; the destructor ends the server and reaps it.
 */
#include "support/own_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vornlisk::testing {

OwnDisplay::OwnDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 5);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",        "-displayfd", "5",   "-screen", "0",
                          "1024x768x24", "-nolisten",  "tcp", nullptr};
    const bool spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent's write end is closed, the read below gets end of file if Xvfb exits without
    // reporting a number; otherwise it would block.
    close(fds[1]);
    char number[16] = {};
    if (spawned && read(fds[0], number, sizeof number - 1) > 0) display_ = ":" + std::string(number);
    close(fds[0]);
    // The number arrives with a newline after it: ":99\n" becomes ":99".
    if (!display_.empty()) display_.erase(display_.find_last_not_of("\n") + 1);
}

OwnDisplay::~OwnDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace vornlisk::testing
