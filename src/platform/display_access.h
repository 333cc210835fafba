#pragma once

#include <cstdint>
#include <source_location>

#include "platform/display_state.h"
#include "platform/machine.h"
#include "platform/program_ending.h"

// Shared by the screen services' files: the installed display, the refusal
// they all give, and the colour rule of the drawing operations.
namespace vornlisk::screen {

inline DisplayState& display() { return machine().display; }

// The location is the screen service that refused, for the error report.
[[noreturn]] inline void illegal_function_call(std::source_location where = std::source_location::current()) {
    run_time_error("Illegal function call", where);
}

// The pixel operations exist only in the graphics modes.
inline void require_graphics_mode(const DisplayState& state,
                                  std::source_location where = std::source_location::current()) {
    if (state.mode == ScreenMode::Text80x25) illegal_function_call(where);
}

// The low 8 bits of a colour; the 16-colour mode shows anything above 15 as 15.
inline std::uint8_t drawing_colour(const DisplayState& state, int colour) {
    const auto low_byte = static_cast<std::uint8_t>(colour & 0xFF);
    if (state.mode == ScreenMode::Graphics640x350 && low_byte > 15) return 15;
    return low_byte;
}

}  // namespace vornlisk::screen
