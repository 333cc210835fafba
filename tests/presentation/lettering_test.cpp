/*
 * Checks, pixel by pixel, the title enlarged from small text at the bottom of the screen,
 * lettering bent along an arc, and the farewell screen. The drawing functions take no machine
 * argument, so a test first creates its machine, then puts source pixels or text on the screen and
 * draws. The outcome is compared with boxes painted into a plain array, with text rendered on a
 * separate machine, or with the geometry worked backwards.
 */
#include "presentation/lettering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/records.h"
#include "flow/mouse_stub.h"
#include "platform/display.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using testing::TestMachine;

constexpr int width = 640;
constexpr int height = 350;

struct LitPixel {
    int x, y, colour;
};

// Both corners are inclusive: (225, 55)-(228, 59) is 4 pixels wide and 5 high.
struct Box {
    int x1, y1, x2, y2, colour;
};

using Picture = std::vector<std::uint8_t>;

// Clips to the screen, so a box from column 639 to 642 leaves one column. Later boxes overwrite
// earlier ones, which makes the order of calls matter.
void paint(Picture& picture, const Box& box) {
    for (int y = std::max(box.y1, 0); y <= std::min(box.y2, height - 1); ++y)
        for (int x = std::max(box.x1, 0); x <= std::min(box.x2, width - 1); ++x)
            picture[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(box.colour);
}

void light(const std::vector<LitPixel>& pixels) {
    for (const LitPixel& p : pixels) fill_box(p.x, p.y, p.x, p.y, p.colour);
}

// A 640x350 screen holding only the given source pixels.
struct LetteringScreen : TestMachine {
    explicit LetteringScreen(const std::vector<LitPixel>& source) {
        set_screen_mode(ScreenMode::Graphics640x350);
        light(source);
    }
    // Refers to the live screen; a test that needs the state before drawing must copy it.
    const Picture& picture() const { return machine.display.picture; }
    int pixel(int x, int y) const { return picture()[static_cast<std::size_t>(y * width + x)]; }
};

// Source pixel (j, 349 - i) becomes the box with its top left at (225 + 3j, 55 - 4i). Boxes are
// one pixel larger than that spacing in both directions, so neighbours share an edge and its
// colour shows which was drawn last. Column 138 gives x = 639, the last one on the screen.
TEST(TitleBoxes, map_each_lit_source_pixel_to_its_box_in_scan_order) {
    struct Case {
        const char* what;
        std::vector<LitPixel> source;
        std::vector<Box> boxes;  // in the order they are drawn
    };
    const std::vector<Case> cases{
        {"column 0 of row 349", {{0, 349, 15}}, {{225, 55, 228, 59, 15}}},
        {"column 0 of row 338", {{0, 338, 10}}, {{225, 11, 228, 15, 10}}},
        {"column 138 is clipped at the right edge", {{138, 349, 15}}, {{639, 55, 642, 59, 15}}},
        {"column 139 lies beyond the edge", {{139, 349, 15}}, {}},
        {"rows 336 and 337 are not read", {{5, 336, 15}, {5, 337, 15}}, {}},
        {"columns from 320 on are not read", {{320, 349, 15}, {639, 340, 15}}, {}},
        {"the next column wins where boxes meet",
         {{0, 349, 3}, {1, 349, 5}},
         {{225, 55, 228, 59, 3}, {228, 55, 231, 59, 5}}},
        {"the row above wins where boxes meet",
         {{0, 348, 5}, {0, 349, 3}},
         {{225, 55, 228, 59, 3}, {225, 51, 228, 55, 5}}},
    };
    for (const Case& c : cases) {
        LetteringScreen screen(c.source);
        // Starts from the source pixels, which must survive the drawing along with the new boxes.
        Picture expected = screen.picture();
        for (const Box& box : c.boxes) paint(expected, box);
        draw_title_boxes();
        EXPECT_TRUE(screen.picture() == expected) << c.what;
    }
}

TEST(EnlargedTitle, credit_line_scrolls_the_boxes_up_one_text_row) {
    LetteringScreen screen({{0, 349, 15}, {0, 338, 15}});
    draw_enlarged_title();
    // The box of row 349 moves from (225, 55)-(228, 59) to (225, 41)-(228, 45).
    for (int y = 41; y <= 45; ++y) EXPECT_EQ(screen.pixel(225, y), 15) << "y " << y;
    // A text row is 14 pixels high, so the box's top edge moves from 55 to 41 and row 40 stays
    // blank.
    EXPECT_EQ(screen.pixel(225, 40), 0);
    EXPECT_EQ(screen.pixel(225, 55), 0);
    // The box of row 338, at rows 11 to 15, loses its top three rows.
    EXPECT_EQ(screen.pixel(226, 0), 15);
    EXPECT_EQ(screen.pixel(226, 1), 15);
    EXPECT_EQ(screen.pixel(226, 2), 0);
    // Row 25 is never scrolled: the source pixel stays.
    EXPECT_EQ(screen.pixel(0, 349), 15);
    EXPECT_EQ(screen.machine.display.cursor_row, 5);
    EXPECT_EQ(screen.machine.display.cursor_column, 1);
}

// The pixels of text written at a cell on an otherwise blank screen.
Picture text_alone(int row, int column, const char* text, int colour) {
    // This machine lives only for the call, and the returned picture is a copy. The test below
    // takes its references before it creates its own screen, so the two machines do not overlap.
    TestMachine reference;
    set_screen_mode(ScreenMode::Graphics640x350);
    set_text_colour(colour);
    set_cursor(row, column);
    print_text_inline(text);
    return reference.machine.display.picture;
}

// Rows and columns count from 1 and a cell is 8 by 14 pixels: row 4, column 38 starts at (296,
// 42). The background is compared too, so a box showing through behind the text fails.
bool same_cells(const Picture& a, const Picture& b, int row, int column, int cells) {
    for (int y = (row - 1) * 14; y < row * 14; ++y)
        for (int x = (column - 1) * 8; x < (column - 1 + cells) * 8; ++x)
            if (a[static_cast<std::size_t>(y * width + x)] != b[static_cast<std::size_t>(y * width + x)])
                return false;
    return true;
}

// The title screen as the cycle builds it, in the colour in force: 15 on the
// first pass, 10 after a game.
TEST(EnlargedTitle, copies_each_title_pixel_in_its_own_colour) {
    for (const int colour : {15, 10}) {
        const Picture demo = text_alone(4, 38, "DEMO", colour);
        const Picture credit = text_alone(25, 10, "by Quillon", colour);
        LetteringScreen screen({});
        set_text_colour(colour);
        set_cursor(25, 1);
        print_text("Vornlisk");
        // Taken before the enlargement, as the colours the boxes must copy and the row 25 text
        // that must remain.
        const Picture source = screen.picture();
        draw_enlarged_title();

        int lit = 0;
        // Stops at 10 because the sampled row for i = 11 would be 42 - 44 = -2, scrolled off the
        // top.
        for (int i = 0; i <= 10; ++i) {
            for (int j = 0; j < 64; ++j) {
                // The one pixel that only the box of (j, 349 - i) covers, moved up by the scroll.
                const int x = 3 * j + 226, y = 42 - 4 * i;
                // The text covers rows 42 to 55, so of the sampled rows only the one for i = 0
                // runs into it.
                if (i == 0 && x >= 296 && x <= 327) continue;  // under "DEMO"
                const int expected = source[static_cast<std::size_t>((349 - i) * width + j)];
                EXPECT_EQ(screen.pixel(x, y), expected)
                    << "colour " << colour << " source (" << j << ", " << 349 - i << ")";
                lit += expected != 0;
            }
        }
        // Without this, a blank source and a blank result would agree everywhere and pass.
        EXPECT_GT(lit, 100) << "colour " << colour;
        for (int y = 0; y < 336; ++y)
            for (int x = 0; x < width; ++x)
                if (screen.pixel(x, y) != 0) {
                    ASSERT_EQ(screen.pixel(x, y), colour) << x << ", " << y;
                }
        EXPECT_TRUE(same_cells(screen.picture(), demo, 4, 38, 4)) << "colour " << colour;
        EXPECT_TRUE(same_cells(screen.picture(), credit, 25, 10, 10)) << "colour " << colour;
        EXPECT_TRUE(same_cells(screen.picture(), source, 25, 1, 8)) << "colour " << colour;
    }
}

TEST(ArcLettering, box_corners_round_halves_to_even) {
    struct Case {
        int j, i;
        ArcBoxCorner corner;
    };
    // With i = 1 the radius is 123 and 320 - 1.5 * 123 = 135.5 goes up to 136, while with i = 3
    // 126.5 goes down to 126. Having ties in both directions rules out both truncation and
    // rounding halves up.
    const std::vector<Case> cases{
        {0, 0, {140, 180}},  // angle 0 lies left of the centre
        {0, 1, {136, 180}},  // x = 135.5
        {0, 3, {126, 180}},  // x = 126.5
        {0, 11, {90, 180}},  // x = 90.5
        {24, 0, {154, 134}}, {55, 11, {179, 59}},
        {95, 5, {319, 45}},  // near a quarter turn, above the centre
    };
    for (const Case& c : cases)
        EXPECT_EQ(arc_box_corner(c.j, c.i, 320, 180, 120), c.corner) << "j " << c.j << " i " << c.i;
}

TEST(ArcLettering, text_of_blanks_draws_nothing) {
    LetteringScreen screen({});
    draw_arc_lettering("          ", 320, 180, 120, 15);
    for (std::uint8_t p : screen.picture()) ASSERT_EQ(p, 0);
    // The text is written on row 25 even when it lights nothing: ten blanks from column 1 leave
    // the cursor in column 11.
    EXPECT_EQ(screen.machine.display.cursor_row, 25);
    EXPECT_EQ(screen.machine.display.cursor_column, 11);
}

TEST(ArcLettering, draws_a_three_by_three_box_for_each_lit_pixel_in_scan_order) {
    LetteringScreen screen({});
    // Differs from the box colour 15, to show that the source cell keeps the text colour while the
    // boxes take the one passed in.
    set_text_colour(12);
    draw_arc_lettering("\xDB", 320, 180, 120, 15);  // the full block lights the whole cell
    // Copied for its size alone; the next line blanks it.
    Picture expected = screen.picture();
    expected.assign(expected.size(), 0);
    paint(expected, {0, 336, 7, 349, 12});
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 8; ++j) {
            const ArcBoxCorner c = arc_box_corner(j, i, 320, 180, 120);
            paint(expected, {c.x, c.y, c.x + 2, c.y + 2, 15});
        }
    EXPECT_TRUE(screen.picture() == expected);
}

TEST(Farewell, lays_bye_along_the_arc_and_ends_on_a_key) {
    TestMachine t;
    // The data items are not created by this test, so rewinding them removes any dependence on how
    // far earlier reading went.
    data_items.rewind();
    load_mouse_stub();
    Picture shown;
    // The picture has to be saved while the farewell waits, since the screen is back in text mode
    // once it ends.
    t.host.at_ms(100, [&](Machine& m) { shown = m.display.picture; });
    t.host.key_at_ms(500, testing::char_key('x'));
    const auto ended = testing::run_until_end([] { show_farewell(); });
    ASSERT_EQ(ended, ExitStatus::Normal);
    // The key comes at 500 ms, so ending before 600 ms shows that the key ended the wait.
    EXPECT_LT(t.machine.clock.now_ns(), 600'000'000);
    EXPECT_EQ(t.machine.display.mode, ScreenMode::Text80x25);

    // An empty picture, left if the action at 100 ms never ran, must stop the test before the
    // indexing below.
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width * height));
    int lit = 0;
    // Leaves out text row 25, which starts at pixel row 336 and holds the source text.
    for (int y = 0; y < 336; ++y) {
        for (int x = 0; x < width; ++x) {
            const int p = shown[static_cast<std::size_t>(y * width + x)];
            if (p == 0) continue;
            ++lit;
            ASSERT_EQ(p, 15);
            // Undo the horizontal stretch: every box lies on the ring of
            // radii 120 to 153 between the angles of the fourth and seventh characters.
            const double u = (320.0 - x) / 1.5, v = 180.0 - y;
            // Angle 0 points left and grows upwards: the corner (140, 180) gives u = 120, v = 0,
            // so radius 120 and angle 0.
            const double r = std::hypot(u, v), a = std::atan2(v, u);
            // The limits are a little wider than the ring, because corners are rounded and boxes
            // extend two pixels right and down from them.
            EXPECT_TRUE(r > 115 && r < 158 && a > 0.37 && a < 0.94) << x << ", " << y;
        }
    }
    EXPECT_GT(lit, 300);
}

}  // namespace
}  // namespace vornlisk
