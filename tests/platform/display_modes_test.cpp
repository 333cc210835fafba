/*
 * Checks what a change of screen mode resets and what it leaves alone, and how clear_screen
 * differs from it. A switch to another mode blanks the screen and sets the palette, cursor and
 * text colour afresh, while a switch to the mode in force changes nothing. The tests first leave
 * traces such as pixels, a text colour or a palette entry, then act and compare the display state.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/palettes.h"
#include "platform/ports.h"
#include "screen_fixture.h"

namespace vornlisk::testing {
namespace {

using DisplayModesTest = ScreenTest;

struct ModeCase {
    ScreenMode mode;
    int width, height;
    const Palette* palette;
    std::uint8_t text_colour;
};

TEST_F(DisplayModesTest, real_switch_blanks_picture_and_sets_the_modes_colours_cursor_and_text_colour) {
    // Neighbouring cases differ in mode, so each later switch is a real one; the third shows that
    // 640x350 is set up afresh when it is entered again.
    const ModeCase cases[] = {
        {ScreenMode::Graphics640x350, 640, 350, &standard_16_colours, 15},
        {ScreenMode::Graphics320x200, 320, 200, &vga_default_256_colours, 15},
        {ScreenMode::Graphics640x350, 640, 350, &standard_16_colours, 15},
    };
    for (const ModeCase& c : cases) {
        // Leave traces of the previous mode to be cleared.
        set_cursor(3, 4);
        set_text_colour(9);
        // Filling a box in text mode is an illegal function call, so pixels are left only when the
        // previous mode has a picture.
        if (display.mode != ScreenMode::Text80x25) fill_box(0, 0, 10, 10, 9);
        const std::uint64_t generation = display.generation;
        set_screen_mode(c.mode);
        EXPECT_EQ(display.mode, c.mode);
        // The picture holds one element per pixel: 224000 for 640x350 and 64000 for 320x200.
        ASSERT_EQ(display.picture.size(), static_cast<std::size_t>(c.width * c.height));
        EXPECT_EQ(lit_pixel_count(), 0);
        EXPECT_EQ(display.palette, *c.palette);
        EXPECT_EQ(display.text_colour, c.text_colour);
        EXPECT_EQ(display.cursor_row, 1);
        EXPECT_EQ(display.cursor_column, 1);
        EXPECT_GT(display.generation, generation);
    }
}

TEST_F(DisplayModesTest, switch_to_the_mode_in_force_keeps_picture_colours_and_text_colour) {
    set_screen_mode(ScreenMode::Graphics320x200);
    port_out(0x3C8, 7);
    for (std::uint8_t component : std::initializer_list<std::uint8_t>{1, 2, 3}) port_out(0x3C9, component);
    fill_box(5, 5, 9, 9, 200);
    set_text_colour(130);
    set_cursor(12, 30);
    // The snapshot is taken after the palette, picture, text colour and cursor have all been given
    // values that a real switch would replace.
    const DisplayState before = display;

    set_screen_mode(ScreenMode::Graphics320x200);

    EXPECT_EQ(display.picture, before.picture);
    EXPECT_EQ(display.palette, before.palette);
    // Confirms that the port writes had reached the palette, so the comparison with the snapshot
    // is not merely one of defaults.
    EXPECT_EQ(display.palette[7], (Rgb{1, 2, 3}));
    EXPECT_EQ(display.text_colour, 130);
    EXPECT_EQ(display.cursor_row, 12);
    EXPECT_EQ(display.cursor_column, 30);
    // Nothing visible changed, so the generation must not move either.
    EXPECT_EQ(display.generation, before.generation);
}

TEST_F(DisplayModesTest, switch_to_640x350_from_320x200_resets_and_again_keeps_the_text_colour) {
    set_screen_mode(ScreenMode::Graphics320x200);
    port_out(0x3C8, 1);
    port_out(0x3C9, 63);
    fill_box(0, 0, 319, 199, 44);
    set_text_colour(99);

    set_screen_mode(ScreenMode::Graphics640x350);
    EXPECT_EQ(lit_pixel_count(), 0);
    EXPECT_EQ(display.palette, standard_16_colours);
    EXPECT_EQ(display.text_colour, 15);

    // A colour other than the mode's own 15 is needed here, or a reset by the second switch would
    // go unnoticed.
    set_text_colour(10);
    set_screen_mode(ScreenMode::Graphics640x350);
    EXPECT_EQ(display.text_colour, 10);
}

TEST_F(DisplayModesTest, switch_to_text_mode_blanks_the_text_cells) {
    set_screen_mode(ScreenMode::Graphics640x350);
    set_screen_mode(ScreenMode::Text80x25);
    print_text_inline("HELLO");
    // The way back to text mode goes through a graphics mode because repeating the mode in force
    // would keep HELLO on the screen.
    set_screen_mode(ScreenMode::Graphics640x350);
    set_screen_mode(ScreenMode::Text80x25);
    EXPECT_EQ(row_text(1), "");
    EXPECT_TRUE(display.picture.empty());
    EXPECT_EQ(display.text_colour, 7);
    EXPECT_EQ(display.palette, standard_16_colours);
}

TEST_F(DisplayModesTest, clear_screen_blanks_and_homes_the_cursor_but_keeps_colours) {
    for (ScreenMode mode : {ScreenMode::Graphics640x350, ScreenMode::Graphics320x200}) {
        set_screen_mode(mode);
        port_out(0x3C8, 3);
        port_out(0x3C9, 50);
        set_text_colour(12);
        set_cursor(20, 5);
        print_text_inline("ABC");
        fill_box(100, 100, 120, 120, 4);
        const Palette palette = display.palette;

        clear_screen();
        EXPECT_EQ(display.mode, mode);
        EXPECT_EQ(lit_pixel_count(), 0);
        EXPECT_EQ(display.palette, palette);
        // Clearing keeps 12, where a real switch to either mode would have set 15.
        EXPECT_EQ(display.text_colour, 12);
        EXPECT_EQ(display.cursor_row, 1);
        EXPECT_EQ(display.cursor_column, 1);
    }
}

TEST_F(DisplayModesTest, clear_screen_in_text_mode_blanks_all_25_rows) {
    for (int row = 1; row <= 25; ++row) {
        set_cursor(row, 1);
        print_text_inline("ROW");
    }
    clear_screen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(row), "") << row;
    // The last text was printed on row 25, so row 1 shows that the cursor was moved home.
    EXPECT_EQ(display.cursor_row, 1);
}

}  // namespace
}  // namespace vornlisk::testing
