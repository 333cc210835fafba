/*
 * Checks where printed text lands, when rows scroll and how the cursor moves, in text mode and
 * both graphics modes. Most tests are parameterised by mode and take the column count from the
 * current geometry, so the same expectations hold for 40 and 80 columns. They place the cursor,
 * print, and read rows back with the ScreenTest helpers. Smaller groups check colour limits, glyph
 * pixels and the cells of text mode.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"

namespace vornlisk::testing {
namespace {

// Text output behaves alike in the three modes; only the grid width differs.
class TextOutputTest : public ScreenTest, public ::testing::WithParamInterface<ScreenMode> {
protected:
    void SetUp() override {
        // Starting from a graphics mode makes the text mode case a real switch of modes too.
        set_screen_mode(ScreenMode::Graphics640x350);
        set_screen_mode(GetParam());
    }
    int columns() const { return display.geometry().columns; }
    // The cursor stays behind the last character, since the inline form adds no new line.
    void write_at(int row, int column, std::string_view text) {
        set_cursor(row, column);
        print_text_inline(text);
    }
    void expect_cursor(int row, int column) const {
        EXPECT_EQ(display.cursor_row, row);
        EXPECT_EQ(display.cursor_column, column);
    }
};

// GoogleTest builds test names from these strings, so they must be unique and hold only letters,
// digits and underscores.
std::string mode_name(const ::testing::TestParamInfo<ScreenMode>& info) {
    switch (info.param) {
        case ScreenMode::Text80x25:
            return "text";
        case ScreenMode::Graphics640x350:
            return "graphics640x350";
        case ScreenMode::Graphics320x200:
            return "graphics320x200";
    }
    return "unknown";
}

INSTANTIATE_TEST_SUITE_P(AllModes, TextOutputTest,
                         ::testing::Values(ScreenMode::Text80x25, ScreenMode::Graphics640x350,
                                           ScreenMode::Graphics320x200),
                         mode_name);

TEST_P(TextOutputTest, print_text_on_row_25_scrolls_rows_1_to_24_and_leaves_row_25) {
    write_at(1, 1, "FIRST");
    write_at(2, 1, "SECOND");
    write_at(24, 1, "BOTTOM");
    set_cursor(25, 1);
    // XY is written on row 25 first, and the new line then scrolls rows 1 to 24. FIRST is lost,
    // BOTTOM moves from row 24 to row 23, and the cursor goes to row 24 instead of staying on row
    // 25.
    print_text("XY");
    EXPECT_EQ(row_text(1), "SECOND");
    EXPECT_EQ(row_text(23), "BOTTOM");
    EXPECT_EQ(row_text(24), "");
    EXPECT_EQ(row_text(25), "XY");
    expect_cursor(24, 1);
}

TEST_P(TextOutputTest, new_line_from_row_23_moves_down_and_from_row_24_scrolls) {
    struct Case {
        int row;
        std::string row_1_after;
    };
    // Both cases end with the cursor on row 24, so only the mark on row 1 tells whether the screen
    // scrolled.
    for (const Case& c : {Case{23, "MARK"}, Case{24, ""}}) {
        clear_screen();
        write_at(1, 1, "MARK");
        set_cursor(c.row, 1);
        // An empty text leaves just the new line that print_text adds.
        print_text("");
        EXPECT_EQ(row_text(1), c.row_1_after) << "from row " << c.row;
        expect_cursor(24, 1);
    }
}

TEST_P(TextOutputTest, one_character_more_than_the_row_continues_in_column_1_of_the_next_row) {
    set_cursor(5, 1);
    print_text_inline(std::string(static_cast<std::size_t>(columns()), 'a') + "b");
    EXPECT_EQ(row_text(5), std::string(static_cast<std::size_t>(columns()), 'a'));
    EXPECT_EQ(row_text(6), "b");
    expect_cursor(6, 2);
}

TEST_P(TextOutputTest, text_that_does_not_fit_the_rest_of_the_line_starts_on_the_next) {
    const int last = columns();
    // Three cells are left in the row and the text needs four, so it moves to the next row whole
    // and nothing is written on row 3.
    write_at(3, last - 2, "ABCD");
    EXPECT_EQ(row_text(3), "");
    EXPECT_EQ(row_text(4), "ABCD");

    // Exactly fitting text stays; the next character then makes a new line.
    write_at(8, last - 2, "XYZ");
    EXPECT_EQ(character_at(8, last), 'Z');
    // After a full row the cursor rests one column beyond the grid, column 81 in an 80-column
    // mode. The new line is put off until another character is printed.
    expect_cursor(8, last + 1);
    print_text_inline("Q");
    EXPECT_EQ(row_text(9), "Q");
}

// Text longer than a row cannot fit on the next line either, so from column 1 it is written at
// once and split at the edge, with 5 characters left for row 11.
TEST_P(TextOutputTest, text_longer_than_a_line_from_column_1_runs_on) {
    const std::string text(static_cast<std::size_t>(columns() + 5), 'k');
    write_at(10, 1, text);
    EXPECT_EQ(row_text(10), text.substr(0, static_cast<std::size_t>(columns())));
    EXPECT_EQ(row_text(11), "kkkkk");
}

TEST_P(TextOutputTest, print_number_inline_writes_sign_digits_and_a_blank) {
    struct Case {
        int value;
        std::string written;
    };
    // A blank takes the place of the sign when the value is not negative, and one blank always
    // follows the digits.
    const Case cases[] = {{0, " 0 "}, {-12, "-12 "}, {44, " 44 "}, {-3, "-3 "}, {-32768, "-32768 "}};
    for (const Case& c : cases) {
        clear_screen();
        // The brackets keep the blank after the number visible, because row_text drops blanks at
        // the end of a row.
        print_text_inline("[");
        print_number_inline(c.value);
        print_text_inline("]");
        EXPECT_EQ(row_text(1), "[" + c.written + "]") << c.value;
    }
}

TEST_P(TextOutputTest, tab_to_moves_by_writing_blanks_and_makes_a_new_line_when_beyond) {
    struct Case {
        int start_column;
        int target;
        int expected_row;
        int expected_column;
    };
    const int w = columns();
    // A target left of the cursor is reached on the next row: from column 12, column 10 means row
    // 3. The cursor's own column moves nothing. Targets below 1 count as column 1, and one past
    // the width wraps, so w + 9 becomes column 9.
    const Case cases[] = {
        {12, 10, 3, 10}, {5, 5, 2, 5}, {3, 10, 2, 10}, {4, 0, 3, 1}, {4, -7, 3, 1}, {2, w + 9, 2, 9},
    };
    for (const Case& c : cases) {
        clear_screen();
        write_at(2, 1, std::string(static_cast<std::size_t>(c.start_column - 1), '#'));
        // A full row of marks shows which cells tab_to overwrites with blanks when it goes on to
        // row 3.
        write_at(3, 1, std::string(static_cast<std::size_t>(w), '='));
        set_cursor(2, c.start_column);
        tab_to(c.target);
        expect_cursor(c.expected_row, c.expected_column);
        // The blanks replace whatever the cells showed before.
        const std::string rest_of_row_3 =
            std::string(static_cast<std::size_t>(w - c.expected_column + 1), '=');
        if (c.expected_row == 3) {
            // For a target of 10 in 80 columns this is 9 blanks followed by 71 marks.
            EXPECT_EQ(row_text(3),
                      std::string(static_cast<std::size_t>(c.expected_column - 1), ' ') + rest_of_row_3)
                << "tab_to(" << c.target << ") from column " << c.start_column;
        }
    }
}

TEST_P(TextOutputTest, set_cursor_outside_the_grid_is_an_illegal_function_call) {
    const int w = columns();
    // The last cell of the grid is accepted. Column w + 1, where printing can leave the cursor,
    // cannot be set directly.
    set_cursor(25, w);
    expect_cursor(25, w);
    const std::pair<int, int> outside[] = {{0, 1}, {26, 1}, {1, 0}, {1, w + 1}, {-1, -1}};
    for (auto [row, column] : outside)
        expect_illegal_function_call(GetParam(), [=] { set_cursor(row, column); });
}

TEST(TextColourTest, set_text_colour_accepts_only_the_modes_colours) {
    struct Case {
        ScreenMode mode;
        int colour;
        bool accepted;
    };
    // The limits are tested from both sides: 15 and 16 in the mode with 16 colours, 255 and 256 in
    // the mode with 256.
    const Case cases[] = {
        {ScreenMode::Graphics640x350, 15, true},   {ScreenMode::Graphics640x350, 16, false},
        {ScreenMode::Graphics640x350, -1, false},  {ScreenMode::Graphics320x200, 255, true},
        {ScreenMode::Graphics320x200, 256, false}, {ScreenMode::Graphics320x200, 0, true},
    };
    for (const Case& c : cases) {
        if (c.accepted) {
            // The machine has to exist before the mode and the colour are set, as both are kept in
            // it.
            TestMachine test;
            set_screen_mode(c.mode);
            set_text_colour(c.colour);
            EXPECT_EQ(test.machine.display.text_colour, c.colour);
        } else {
            expect_illegal_function_call(c.mode, [&] { set_text_colour(c.colour); });
        }
    }
}

// Text mode is left out because these tests look at pixels. There is no SetUp here, so each test
// sets its mode itself before it asks for the cell height.
class GlyphCellTest : public ScreenTest, public ::testing::WithParamInterface<ScreenMode> {};

INSTANTIATE_TEST_SUITE_P(GraphicsModes, GlyphCellTest,
                         ::testing::Values(ScreenMode::Graphics640x350, ScreenMode::Graphics320x200),
                         mode_name);

TEST_P(GlyphCellTest, written_character_replaces_its_whole_cell) {
    set_screen_mode(GetParam());
    const int h = display.geometry().cell_height;
    // The box covers the cells of rows 1 to 3 and columns 1 to 3, and the letter goes into the
    // middle one. Its unlit pixels must turn from 9 to 0 for cell_shows to hold.
    fill_box(0, 0, 8 * 3 - 1, 3 * h - 1, 9);
    set_text_colour(12);
    set_cursor(2, 2);
    print_text_inline("A");
    EXPECT_TRUE(cell_shows(2, 2, 'A', 12));
    // The neighbouring cells are untouched.
    EXPECT_EQ(pixel(7, h), 9);
    // These four pixels touch the cell on its left, right, upper and lower side; the cell itself
    // spans x 8 to 15 and y h to 2h - 1.
    EXPECT_EQ(pixel(16, h), 9);
    EXPECT_EQ(pixel(8, h - 1), 9);
    EXPECT_EQ(pixel(8, 2 * h), 9);
}

TEST_P(GlyphCellTest, scroll_moves_pixels_up_one_cell_height) {
    set_screen_mode(GetParam());
    const int h = display.geometry().cell_height;
    // Lines with equal ends set a single pixel. With a cell height of 8 the first goes from y 16
    // to y 8, while the one at y 192 in row 25 must stay.
    draw_line(0, 2 * h, 0, 2 * h, 5);    // in row 3
    draw_line(1, 24 * h, 1, 24 * h, 6);  // in row 25
    set_cursor(24, 1);
    print_text("");
    EXPECT_EQ(pixel(0, h), 5);
    EXPECT_EQ(pixel(0, 2 * h), 0);
    EXPECT_EQ(pixel(1, 24 * h), 6);
}

TEST(TextModeCellsTest, text_mode_keeps_characters_and_colours_in_the_cells) {
    TestMachine test;
    set_screen_mode(ScreenMode::Graphics640x350);
    set_screen_mode(ScreenMode::Text80x25);
    set_text_colour(14);
    set_cursor(4, 79);
    print_text_inline("OK");
    // The index counts from 0: row 4, column 80 is 3 * 80 + 79, the cell of the second letter.
    const auto& cell = test.machine.display.text_cells[3 * 80 + 79];
    EXPECT_EQ(cell.character, 'K');
    EXPECT_EQ(cell.colour, 14);
}

}  // namespace
}  // namespace vornlisk::testing
