#include <windows.h>

#include <atomic>

#include "host/common/stop_signals.h"

namespace vornlisk {

namespace {

std::atomic<bool> stop_pending = false;
std::atomic<bool> stop_caught = false;

// Ctrl+C, Ctrl+Break and the console closing (or the user logging off, the
// system shutting down) come to this handler, on a thread of their own.
BOOL WINAPI note_stop(DWORD event) {
    // The second: the system's own handling, which ends the program.
    if (stop_caught.exchange(true)) return FALSE;
    stop_pending = true;
    // Once the handler of a closing console returns, Windows ends the
    // program: a moment for the game to end first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(3000);
    return TRUE;
}

}  // namespace

void catch_stop_signals() { SetConsoleCtrlHandler(note_stop, TRUE); }

bool take_stop_request() { return stop_pending.exchange(false); }

}  // namespace vornlisk
