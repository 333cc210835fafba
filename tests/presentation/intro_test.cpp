#include "presentation/intro.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using testing::TestMachine;

constexpr int width = 640;
constexpr std::int64_t ns_per_ms = 1'000'000;
constexpr int bounce_step_ms = 6;  // 300 counts of 20 us

int pixel_of(const Machine& m, int x, int y) {
    return m.display.picture[static_cast<std::size_t>(y * width + x)];
}

// Each bouncing step ends with its pause, so an action at k x 6 ms sees step
// k drawn and step k + 1 not yet. Until step 41 the first end of the line
// runs down the diagonal from (20, 20), 8 pixels a step.
TEST(IntroAnimation, bouncing_lines_change_colour_by_step_within_each_series) {
    struct Case {
        int step;  // 1 to 360
        int line_colour;
        int shadow_colour;
    };
    const std::vector<Case> cases{
        {1, 14, 15},                                             // the start colour
        {2, 9, 10},   {10, 9, 10},                               // at s = 10 the colour stays
        {11, 9, 10},  {12, 12, 13}, {21, 12, 13}, {22, 15, 15},  // shadow colour 16 is drawn as 15
        {30, 15, 15}, {31, 15, 15},  // series 2 starts in the colour left by series 1
        {32, 9, 10},
    };
    TestMachine t;
    std::vector<std::pair<int, int>> seen(cases.size());
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const int p = 20 + 8 * (cases[n].step - 1);
        t.host.at_ms(cases[n].step * bounce_step_ms, [&seen, n, p](Machine& m) {
            seen[n] = {pixel_of(m, p, p), pixel_of(m, p, p + 1)};
        });
    }
    play_intro_animation();
    for (std::size_t n = 0; n < cases.size(); ++n)
        EXPECT_EQ(seen[n], std::pair(cases[n].line_colour, cases[n].shadow_colour))
            << "step " << cases[n].step;
}

TEST(IntroAnimation, right_rectangle_loses_its_edge_at_x_640) {
    TestMachine t;
    // Column 639 is beyond the bouncing lines; the sweep's first outline lights it.
    struct Seen {
        bool done = false;
        int top = 0, bottom = 0, right_edge = 0, left_edge = 0;
    } seen;
    for (int ms = 2000; ms < 3500; ++ms) {
        t.host.at_ms(ms, [&seen](Machine& m) {
            if (seen.done || pixel_of(m, 639, 100) == 0) return;
            seen = {true, pixel_of(m, 639, 100), pixel_of(m, 639, 200), pixel_of(m, 639, 150),
                    pixel_of(m, 540, 150)};
        });
    }
    play_intro_animation();
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.top, 15);
    EXPECT_EQ(seen.bottom, 15);
    EXPECT_EQ(seen.right_edge, 0);
    EXPECT_EQ(seen.left_edge, 15);
    // The second outline's right edge stands at x = 639.
    EXPECT_EQ(pixel_of(t.machine, 639, 150), 15);
}

// The text colour in force draws the sweep and the credit: 15 on the first
// pass, 10 when the cycle restarts after a game.
TEST(IntroAnimation, sweep_and_credit_use_the_text_colour_in_force) {
    for (const int colour : {15, 10}) {
        std::vector<std::uint8_t> credit;
        {
            TestMachine reference;
            set_screen_mode(ScreenMode::Graphics640x350);
            set_text_colour(colour);
            set_cursor(20, 20);
            print_text_inline("PRODUCED BY TORVANDEX");
            credit = reference.machine.display.picture;
        }
        TestMachine t;
        if (colour != 15) {
            set_screen_mode(ScreenMode::Graphics640x350);
            set_text_colour(colour);
        }
        play_intro_animation();
        const Machine& m = t.machine;
        EXPECT_EQ(m.display.mode, ScreenMode::Graphics640x350);
        // The last outlines: left (99, 100)-(199, 200), right (541, 100)-(441, 200), top (320, 99)-(420,
        // 199).
        for (const auto& [x, y] :
             std::vector<std::pair<int, int>>{{199, 150}, {441, 150}, {639, 100}, {370, 199}})
            EXPECT_EQ(pixel_of(m, x, y), colour) << "colour " << colour << " at " << x << ", " << y;
        for (int y = 19 * 14; y < 20 * 14; ++y)
            for (int x = 19 * 8; x < 40 * 8; ++x)
                ASSERT_EQ(pixel_of(m, x, y), credit[static_cast<std::size_t>(y * width + x)])
                    << x << ", " << y;
        EXPECT_EQ(m.display.cursor_row, 21);
        EXPECT_EQ(m.display.cursor_column, 1);
    }
}

TEST(IntroAnimation, plays_three_tones_after_the_bouncing_phase) {
    TestMachine t;
    // Every tone as it starts, whether or not the speaker keeps it after it ends.
    std::vector<Speaker::Tone> tones;
    for (int ms = 0; ms < 6000; ++ms) {
        t.host.at_ms(ms, [&tones](Machine& m) {
            for (const Speaker::Tone& tone : m.speaker.tones())
                if (tones.empty() || tone.start_ns > tones.back().start_ns) tones.push_back(tone);
        });
    }
    play_intro_animation();
    ASSERT_EQ(tones.size(), 3u);
    const std::int64_t tone_ns = 274'632'000;  // 5 ticks of 18.2065 Hz
    const std::vector<int> frequencies{1000, 1100, 1000};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(tones[n].frequency_hz, frequencies[n]);
        // 360 steps of 6 ms, then the tones back to back.
        EXPECT_NEAR(static_cast<double>(tones[n].start_ns),
                    2160.0 * ns_per_ms + static_cast<double>(n * tone_ns), 2.0 * ns_per_ms);
        EXPECT_NEAR(static_cast<double>(tones[n].end_ns - tones[n].start_ns), tone_ns, 1e5);
    }
}

// The final wait ends on a key pressed during it, after two seconds at most;
// keys typed earlier shorten nothing and stay for the menu.
TEST(IntroAnimation, final_wait_ends_on_a_key_typed_during_it) {
    // Bouncing 2.16 s, two tones waited for 0.55 s, sweep 1 s: the wait starts at 3.71 s.
    constexpr double wait_start_s = 2.16 + 2 * 0.274632 + 1.0;
    struct Case {
        std::int64_t key_ms;  // 0: no key
        double end_s;
        const char* key_left;
    };
    const std::vector<Case> cases{
        {0, wait_start_s + 36 / 18.2065, ""},
        {100, wait_start_s + 36 / 18.2065, "a"},
        {4500, 4.5, "a"},
    };
    for (const Case& c : cases) {
        TestMachine t;
        if (c.key_ms > 0) t.host.key_at_ms(c.key_ms, testing::char_key('a'));
        play_intro_animation();
        EXPECT_NEAR(static_cast<double>(t.machine.clock.now_ns()) / 1e9, c.end_s, 0.06)
            << "key at " << c.key_ms;
        EXPECT_EQ(poll_key(), c.key_left) << "key at " << c.key_ms;
    }
}

}  // namespace
}  // namespace vornlisk
