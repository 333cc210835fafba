#pragma once

namespace vornlisk {

// How the process ends. The game's own endings are Normal; an ending by a
// GIF reader message or a run-time error report is Error, so that a failure
// is never reported as success; Usage is for a bad option or script.
enum class ExitStatus : int { Normal = 0, Error = 1, Usage = 2 };

// Thrown by end_program and caught only in run_game (host/common/game_run.cpp),
// which returns the status to main (the tests catch it in run_until_end): it
// unwinds the one control flow of the game, so nothing below main ever calls
// exit.
struct ProgramEnd {
    ExitStatus status;
};

}  // namespace vornlisk
