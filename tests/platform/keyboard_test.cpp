/*
 * Checks keyboard input from a key press to the text a program reads. Keys go either straight into
 * a KeyboardBuffer or through a TestMachine, whose simulated clock and scheduled host events stand
 * in for a user. poll_key then takes the stored keys out as text, and wait_key_or_seconds watches
 * for a new press. Times are compared exactly, because the clock is simulated. Where a wait is
 * measured, the machine is built first and its events are scheduled before the wait starts.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace vornlisk::testing {
namespace {

// Character 0 with scan code 42; the true flag marks a modifier, which is counted as a press but
// never stored.
constexpr KeyPress shift_alone{0, 42, true};

TEST(KeyboardBuffer, keeps_keys_in_order_and_drops_the_sixteenth) {
    KeyboardBuffer buffer;
    // Sixteen presses, 'a' to 'p', meet a capacity of 15: 'p' is dropped, yet presses() still
    // counts it.
    for (int i = 0; i < 16; ++i) buffer.press(char_key(static_cast<char>('a' + i)));
    EXPECT_EQ(buffer.size(), KeyboardBuffer::capacity);
    EXPECT_EQ(buffer.presses(), 16u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.take()->character, 'a' + i);
    EXPECT_FALSE(buffer.take());
}

TEST(KeyboardBuffer, wraps_around_its_ring) {
    KeyboardBuffer buffer;
    // 80 keys pass through a buffer that holds 15, with at most two waiting, so its positions must
    // be reused without mixing up the order.
    for (int round = 0; round < 40; ++round) {
        buffer.press(char_key('x'));
        buffer.press(char_key('y'));
        EXPECT_EQ(buffer.take()->character, 'x');
        EXPECT_EQ(buffer.take()->character, 'y');
    }
    EXPECT_TRUE(buffer.empty());
}

TEST(KeyboardBuffer, modifier_alone_counts_as_press_but_is_not_stored) {
    KeyboardBuffer buffer;
    buffer.press(shift_alone);
    EXPECT_EQ(buffer.presses(), 1u);
    EXPECT_TRUE(buffer.empty());
}

TEST(PollKey, gives_texts_of_zero_one_or_two_characters) {
    struct Case {
        KeyPress key;
        std::string text;
    };
    // Extended keys give a zero character and then the scan code as a character: 68 becomes 'D'.
    // The explicit length 2 is needed because a plain literal would end at its leading zero.
    const Case cases[] = {
        {char_key('a'), "a"},
        {char_key(27), "\x1b"},
        {char_key(13), "\r"},
        {char_key(8), "\b"},
        {KeyPress{0xE1, 0, false}, "\xE1"},
        {extended_key(scan::up), std::string("\0H", 2)},
        {extended_key(scan::down), std::string("\0P", 2)},
        {extended_key(scan::left), std::string("\0K", 2)},
        {extended_key(scan::right), std::string("\0M", 2)},
        {extended_key(scan::f1), std::string("\0;", 2)},
        {extended_key(68), std::string("\0D", 2)},
        {extended_key(scan::del), std::string("\0S", 2)},
    };
    TestMachine t;
    for (const Case& c : cases) {
        t.machine.key_press(c.key);
        EXPECT_EQ(poll_key(), c.text) << "scan code " << int{c.key.scan_code};
    }
    EXPECT_EQ(poll_key(), "");
}

TEST(PollKey, is_one_loop_pass_of_the_chosen_speed) {
    MachineOptions fast;
    fast.speed_percent = 200;
    TestMachine t(fast);
    poll_key();
    poll_key();
    // Two passes take 250,000 ns at 200 percent, so one poll costs 125,000 ns even when no key is
    // waiting.
    EXPECT_EQ(t.machine.clock.now_ns(), 250'000);
    EXPECT_EQ(t.host.pacing_points, 2u);
}

TEST(ToUpper, changes_only_the_letters_a_to_z) {
    EXPECT_EQ(to_upper("no, Yes! az{`\xE1"), "NO, YES! AZ{`\xE1");
    EXPECT_EQ(to_upper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(WaitKeyOrSeconds, key_pressed_during_the_wait_ends_it_and_stays_for_poll_key) {
    TestMachine t;
    t.host.key_at_ms(500, char_key('q'));
    wait_key_or_seconds(2);
    EXPECT_EQ(t.machine.clock.now_ns(), 500'000'000);
    EXPECT_EQ(poll_key(), "q");
}

TEST(WaitKeyOrSeconds, key_typed_before_the_wait_does_not_end_it) {
    TestMachine t;
    t.machine.key_press(char_key('q'));
    // The waiting 'q' is not a new press, so the wait runs its full 36 ticks and leaves the key in
    // place.
    const std::int64_t ticks_before = t.machine.clock.ticks_elapsed();
    wait_key_or_seconds(2);
    EXPECT_EQ(t.machine.clock.ticks_elapsed() - ticks_before, 36);
    EXPECT_EQ(poll_key(), "q");
}

TEST(WaitKeyOrSeconds, lasts_eighteen_ticks_a_second_plus_a_fifth_rounded) {
    // Ticks are 18.2 times the seconds, rounded to nearest: 3 s gives 54.6, so 55, and 2 s gives
    // 36.4, so 36.
    const std::pair<int, std::int64_t> cases[] = {{1, 18}, {2, 36}, {3, 55}, {5, 91}, {8, 146}, {10, 182}};
    for (const auto& [seconds, ticks] : cases) {
        TestMachine t;
        t.host.at_ms(1, [](Machine&) {});  // start partway into a tick
        poll_key();
        const std::int64_t ticks_before = t.machine.clock.ticks_elapsed();
        wait_key_or_seconds(seconds);
        EXPECT_EQ(t.machine.clock.ticks_elapsed() - ticks_before, ticks) << seconds << " s";
    }
}

TEST(WaitKeyOrSeconds, shift_alone_ends_an_unlimited_wait_and_leaves_no_key) {
    // Zero and negative seconds both mean no time limit.
    for (const std::int32_t seconds : {0, -1}) {
        TestMachine t;
        t.host.key_at_ms(90'000, shift_alone);
        wait_key_or_seconds(seconds);
        EXPECT_EQ(t.machine.clock.now_ns(), 90'000'000'000) << seconds;
        EXPECT_EQ(poll_key(), "");
    }
}

TEST(WaitKeyOrSeconds, unlimited_wait_ends_with_the_program_when_the_host_quits) {
    TestMachine t;
    t.host.at_ms(3000, [](Machine& m) { m.request_quit(); });
    EXPECT_EQ(run_until_end([] { wait_key_or_seconds(0); }), ExitStatus::Normal);
    EXPECT_EQ(t.machine.clock.now_ns(), 3'000'000'000);
}

}  // namespace
}  // namespace vornlisk::testing
