/*
 * The SIGHUP handler only sets a flag; take_hangup clears it from ordinary code, so several
 * signals between two calls count as one.
 */
#include "host/sdl/hangup.h"

#include <csignal>

namespace vornlisk {

namespace {

volatile std::sig_atomic_t hangup_pending = 0;

extern "C" void note_hangup(int) { hangup_pending = 1; }

}  // namespace

void catch_hangup() {
    struct sigaction action {};
    action.sa_handler = note_hangup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

bool take_hangup() {
    if (hangup_pending == 0) return false;
    hangup_pending = 0;
    return true;
}

}  // namespace vornlisk
