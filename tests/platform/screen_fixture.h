#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/display.h"
#include "platform/glyphs.h"
#include "support/test_machine.h"

namespace vornlisk::testing {

// A machine in memory for the screen services, with helpers that read the
// picture back.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() { test.host.idle_limit_ns = 1'000'000'000; }

    TestMachine test;
    DisplayState& display = test.machine.display;

    int width() const { return display.geometry().width; }
    int height() const { return display.geometry().height; }
    std::uint8_t pixel(int x, int y) const {
        return display.picture[static_cast<std::size_t>(y * width() + x)];
    }
    int lit_pixel_count() const {
        int count = 0;
        for (std::uint8_t value : display.picture) count += value != 0;
        return count;
    }

    // The printable character whose glyph the cell shows (any non-zero pixel
    // counts as lit), or '?' when the cell matches none.
    char character_at(int row, int column) const;
    // The characters of a text row without the blanks at its end.
    std::string row_text(int row) const;
    // Whether every pixel of the cell is the glyph in colour or else 0.
    bool cell_shows(int row, int column, char character, std::uint8_t colour) const;
};

// Runs body on a fresh machine in the given mode and expects it to stop the
// program with "Illegal function call".
void expect_illegal_function_call(ScreenMode mode, const std::function<void()>& body);

}  // namespace vornlisk::testing
