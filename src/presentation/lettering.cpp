#include "presentation/lettering.h"

#include <cmath>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_ending.h"
#include "platform/random.h"

namespace vornlisk {

namespace {

constexpr int source_rows = 12;
constexpr int source_columns = 320;
constexpr int bottom_pixel_row = 349;

// Calls draw(j, i, c) for every lit pixel (j, 349 - i) of text row 25's lower
// twelve pixel rows, bottom row first, each row left to right.
template <typename Draw>
void for_each_lit_source_pixel(Draw draw) {
    for (int i = 0; i < source_rows; ++i) {
        for (int j = 0; j < source_columns; ++j) {
            const int c = read_pixel(j, bottom_pixel_row - i);
            if (c != 0) draw(j, i, c);
        }
    }
}

}  // namespace

void draw_title_boxes() {
    for_each_lit_source_pixel(
        [](int j, int i, int c) { fill_box(3 * j + 225, 55 - 4 * i, 3 * j + 228, 59 - 4 * i, c); });
}

void draw_enlarged_title() {
    draw_title_boxes();
    set_cursor(25, 10);
    print_text("by Quillon");
    set_cursor(4, 38);
    print_text("DEMO");
}

void draw_arc_lettering(std::string_view text, float cx, float cy, float r0, float k) {
    set_cursor(25, 1);
    print_text_inline(text);
    const int colour = round_to_int(k);
    for_each_lit_source_pixel([&](int j, int i, int) {
        const ArcBoxCorner corner = arc_box_corner(j, i, cx, cy, r0);
        fill_box(corner.x, corner.y, corner.x + 2, corner.y + 2, colour);
    });
}

// The angle is a single-precision product; the rest is computed in double and
// rounded once, halves to even.
ArcBoxCorner arc_box_corner(int j, int i, float cx, float cy, float r0) {
    const float a = static_cast<float>(j) * 0.0165f;
    const double r = static_cast<double>(r0) + 3.0 * i;
    return {round_to_int(static_cast<double>(cx) - r * std::cos(static_cast<double>(a)) * 1.5),
            round_to_int(static_cast<double>(cy) - r * std::sin(static_cast<double>(a)))};
}

void show_farewell() {
    clear_screen();
    set_screen_mode(ScreenMode::Graphics640x350);
    draw_arc_lettering("   Bye!   ", 320, 180, 120, 15);
    wait_key_or_seconds(0);
    mouse_reset();
    end_program();
}

}  // namespace vornlisk
