/*
 * Reads text back from the emulated screen and checks that a call stops the program. In text mode
 * a character comes straight from its cell; in graphics modes it is recognised by comparing the
 * pixels of the cell with the glyph bitmaps. Rows and columns count from 1, pixels from 0.
 */
#include "screen_fixture.h"

#include <span>

namespace vornlisk::testing {

namespace {

std::span<const std::uint8_t> glyph_rows(const DisplayState& display, std::uint8_t character) {
    if (display.mode == ScreenMode::Graphics320x200) return glyphs_8x8[character];
    return glyphs_8x14[character];
}

}  // namespace

char ScreenTest::character_at(int row, int column) const {
    if (display.mode == ScreenMode::Text80x25)
        return static_cast<char>(
            display.text_cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)].character);
    const int cell_height = display.geometry().cell_height;
    // Printable characters are tried in code order and the first whose glyph matches is returned.
    for (int character = 0x20; character < 0x7F; ++character) {
        std::span<const std::uint8_t> glyph = glyph_rows(display, static_cast<std::uint8_t>(character));
        bool same = true;
        for (int y = 0; y < cell_height && same; ++y) {
            for (int x = 0; x < 8 && same; ++x) {
                const bool lit = pixel((column - 1) * 8 + x, (row - 1) * cell_height + y) != 0;
                // The top bit of a glyph byte is the leftmost pixel: x = 0 tests 0x80 and x = 7
                // tests 0x01.
                same = lit == ((glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0);
            }
        }
        if (same) return static_cast<char>(character);
    }
    return '?';
}

std::string ScreenTest::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= display.geometry().columns; ++column) text += character_at(row, column);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool ScreenTest::cell_shows(int row, int column, char character, std::uint8_t colour) const {
    const int cell_height = display.geometry().cell_height;
    std::span<const std::uint8_t> glyph = glyph_rows(display, static_cast<std::uint8_t>(character));
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool lit = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            if (pixel((column - 1) * 8 + x, (row - 1) * cell_height + y) != (lit ? colour : 0)) return false;
        }
    }
    return true;
}

void expect_illegal_function_call(ScreenMode mode, const std::function<void()>& body) {
    TestMachine test;
    test.host.idle_limit_ns = 1'000'000'000;
    // Passing through 640x350 means that a request for text mode is a switch out of a graphics
    // mode.
    set_screen_mode(ScreenMode::Graphics640x350);
    set_screen_mode(mode);
    ::testing::internal::CaptureStderr();
    const std::optional<ExitStatus> status = run_until_end(body);
    // GoogleTest allows one capture of stderr at a time, so it is closed here before anything else
    // can start another.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // An empty status is unequal to Error too, so a body that yields no exit status fails here.
    EXPECT_EQ(status, ExitStatus::Error);
    EXPECT_NE(errors.find("Illegal function call"), std::string::npos) << errors;
}

}  // namespace vornlisk::testing
