#include "host/common/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace vornlisk {

namespace {

volatile std::sig_atomic_t stop_pending = 0;

extern "C" void note_stop(int) { stop_pending = 1; }

}  // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note_stop;
    // The handler acts once; the next signal finds the default again.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

bool take_stop_request() {
    if (stop_pending == 0) return false;
    stop_pending = 0;
    return true;
}

}  // namespace vornlisk
