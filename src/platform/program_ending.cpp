/*
 * Ends the program for normal endings, run-time errors and breaks, which all leave through the
 * ProgramEnd thrown by end_program. Errors and breaks first pass begin_report, then show their
 * text and wait for a key. The machine's ending and ending_status fields keep a report or clean-up
 * from starting twice.
 */
#include "platform/program_ending.h"

#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace vornlisk {

namespace {

constexpr std::int64_t report_pause_ns = 500'000'000;

// "void vornlisk::DriveA::open(std::string_view)" becomes "open".
std::string bare_function_name(std::string_view signature) {
    // GCC and Clang append template arguments as in " [with T = int]"; they go first, as they may
    // hold scopes and blanks themselves.
    std::string_view name = signature.substr(0, signature.find(" ["));
    std::size_t parameters = name.find('(');
    // In "void A::operator()(int)" the first bracket belongs to the name, so the second one starts
    // the parameters and "operator()" remains.
    if (parameters != std::string_view::npos && name.substr(0, parameters).ends_with("operator"))
        parameters = name.find('(', parameters + 1);
    name = name.substr(0, parameters);
    const std::size_t scope = name.rfind("::");
    if (scope != std::string_view::npos) name.remove_prefix(scope + 2);
    const std::size_t blank = name.rfind(' ');
    // Without a scope the return type is still there: "int main" becomes "main". The blank in
    // "operator bool" is part of the name and stays.
    if (blank != std::string_view::npos && !name.substr(0, blank).ends_with("operator"))
        name.remove_prefix(blank + 1);
    return name.empty() ? std::string("?") : std::string(name);
}

// An error while a report runs, or while the program ends, must not start
// another report: it ends the program at once.
void begin_report() {
    Machine& m = machine();
    if (m.ending || m.ending_status == ExitStatus::Error) end_program(ExitStatus::Error);
    m.ending_status = ExitStatus::Error;
}

// The end of every report, shared by run-time errors and *Break*: "Hit any
// key to return to system", a wait for a key, and the end of the program.
[[noreturn]] void hit_any_key_and_end() {
    Machine& m = machine();
    print_text("");
    print_text_inline("Hit any key to return to system");
    // The condition stays false, so no key cuts this half second short; keys typed meanwhile are
    // then dropped and cannot dismiss the report unread.
    m.wait_until(m.clock.now_ns() + report_pause_ns, [] { return false; });
    m.keyboard.clear();
    wait_key_or_seconds(0);
    print_text("");
    end_program(ExitStatus::Error);
}

}  // namespace

void write_console_note(std::string_view message) {
    std::fprintf(stderr, "vornlisk: %.*s\n", static_cast<int>(message.size()), message.data());
    machine().console_notes.emplace_back(message);
}

void end_program(ExitStatus status) {
    Machine& m = machine();
    if (m.ending) throw ProgramEnd{status};
    // Set before the clean-up, so that an ending raised by a step below throws at once instead of
    // repeating it.
    m.ending = true;
    if (m.mouse.handler_registered()) mouse_reset();
    m.drive_a.close_all();
    m.speaker.silence(m.clock.now_ns());
    if (m.display.mode != ScreenMode::Text80x25) set_screen_mode(ScreenMode::Text80x25);
    m.host.program_ended(m);
    throw ProgramEnd{status};
}

void run_time_error(std::string_view message, std::source_location where) {
    run_time_error(message, "", where);
}

void run_time_error(std::string_view message, std::string_view console_detail, std::source_location where) {
    const std::string line = std::string(message) + " in " + bare_function_name(where.function_name());
    // Noted before begin_report, so an error during another report still leaves its line on the
    // console.
    if (console_detail.empty())
        write_console_note(line);
    else
        write_console_note(line + " (" + std::string(console_detail) + ")");
    begin_report();
    print_text("");
    print_text_inline(line);
    hit_any_key_and_end();
}

void break_program() {
    std::fprintf(stderr, "vornlisk: *Break*\n");
    begin_report();
    machine().keyboard.clear();
    print_text_inline("*Break*");
    hit_any_key_and_end();
}

}  // namespace vornlisk
