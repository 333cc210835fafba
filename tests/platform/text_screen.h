#pragma once

#include <string>

#include "platform/machine.h"

namespace vornlisk::testing {

// The characters of one row (1-based) of the text mode screen, without the
// blanks at its end.
inline std::string text_row(const Machine& machine, int row) {
    std::string text;
    for (int column = 0; column < 80; ++column)
        text += static_cast<char>(
            machine.display.text_cells[static_cast<std::size_t>((row - 1) * 80 + column)].character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Every row of the text mode screen, one line each.
inline std::string text_screen(const Machine& machine) {
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += text_row(machine, row) + "\n";
    return screen;
}

}  // namespace vornlisk::testing
