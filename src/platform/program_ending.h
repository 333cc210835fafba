#pragma once

#include <cstdio>
#include <source_location>
#include <string_view>

#include "platform/program_end.h"

namespace vornlisk {

// Resets the mouse driver if its handler is registered, closes the files,
// silences the speaker, returns to the start-up text mode and unwinds to
// run_game, which hands the status back to main.
[[noreturn]] void end_program(ExitStatus status = ExitStatus::Normal);

// The run-time error report: the message at the cursor with a note of where
// it arose, "Hit any key to return to system", a wait for a key, and the end
// of the program with ExitStatus::Error. The message also goes to stderr.
[[noreturn]] void run_time_error(std::string_view message,
                                 std::source_location where = std::source_location::current());
// The same, with a detail in brackets on the stderr line only: the screen
// shows what the game itself would.
[[noreturn]] void run_time_error(std::string_view message, std::string_view console_detail,
                                 std::source_location where = std::source_location::current());

// A line on the console that started the program ("vornlisk: message"),
// for messages that must outlive the display, which the ending wipes. The
// machine keeps it too, for a window host to show.
void write_console_note(std::string_view message);

// Ctrl+C or Ctrl+Break in read_line: "*Break*" without the location note.
[[noreturn]] void break_program();

}  // namespace vornlisk
