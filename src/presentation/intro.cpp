#include "presentation/intro.h"

#include <array>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/timing.h"

namespace vornlisk {

namespace {

constexpr int series_count = 12;
constexpr int steps_per_series = 30;
constexpr int sweep_steps = 100;
constexpr int bounce_pause_counts = 300;
constexpr int sweep_pause_counts = 500;
constexpr float tone_ticks = 5;

// One coordinate of a line end and its step, which turns at the edges.
struct Bouncer {
    int position;
    int step;
    int far_edge;

    void turn_at_edges() {
        if (position > far_edge) step = -8;
        if (position < 6) step = 8;
    }
};

// The colour the next step draws in, from the step s (1 to 30) just drawn.
int colour_after_step(int s, int colour) {
    if (s > 10) colour = 12;
    if (s < 10) colour = 9;
    if (s > 20) colour = 15;
    return colour;
}

// A line whose two ends bounce off the edges, drawn with a shadow one pixel
// lower in the next colour, leaving a fan of colour bands.
void bounce_lines() {
    constexpr int right_edge = 620, bottom_edge = 340;
    std::array<Bouncer, 4> ends{{
        {20, 8, right_edge},    // x1
        {20, 8, bottom_edge},   // y1
        {270, 8, right_edge},   // x2
        {270, 8, bottom_edge},  // y2
    }};
    auto& [x1, y1, x2, y2] = ends;
    int colour = 14;
    for (int series = 0; series < series_count; ++series) {
        for (int s = 1; s <= steps_per_series; ++s) {
            draw_line(x1.position, y1.position, x2.position, y2.position, colour);
            draw_line(x1.position, y1.position + 1, x2.position, y2.position + 1, colour + 1);
            for (Bouncer& end : ends) end.turn_at_edges();
            for (Bouncer& end : ends) end.position += end.step;
            count_loop_pause(bounce_pause_counts);
            colour = colour_after_step(s, colour);
        }
    }
}

// Three outlines in the text colour that slide, leaving solid trails.
void sweep_rectangles() {
    for (int k = 0; k < sweep_steps; ++k) {
        draw_box(k, 100, 100 + k, 200);
        draw_box(640 - k, 100, 540 - k, 200);
        draw_box(320, k, 420, 100 + k);
        count_loop_pause(sweep_pause_counts);
    }
}

}  // namespace

void play_intro_animation() {
    clear_screen();
    set_screen_mode(ScreenMode::Graphics640x350);
    bounce_lines();
    play_tone(1000, tone_ticks);
    play_tone(1100, tone_ticks);
    play_tone(1000, tone_ticks);
    sweep_rectangles();
    set_cursor(20, 20);
    print_text("PRODUCED BY TORVANDEX");
    wait_key_or_seconds(2);
}

}  // namespace vornlisk
