/*
 * Runs the game's mouse block, a piece of machine code with its data, against the simulated mouse
 * driver. mouse_install registers the block's handler; from then on a mouse_event updates the
 * driver, which calls the handler, which stores x, y and buttons in the block's first three words,
 * where mouse_x, mouse_y and mouse_buttons read them. Showing and hiding work on a counter in the
 * driver, and the pointer is visible only at zero. The block must be loaded before any of its
 * routines is called.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/program_ending.h"
#include "support/mouse_block_bytes.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using testing::game_mouse_block;
using testing::run_until_end;
using testing::TestMachine;

struct MouseWords {
    int x, y, buttons;
    friend bool operator==(const MouseWords&, const MouseWords&) = default;
};
// Reads the values back through the public functions, so a comparison covers both the handler's
// store and the later read.
MouseWords words() { return {mouse_x(), mouse_y(), mouse_buttons()}; }

MachineOptions options_with_mouse(bool present) {
    MachineOptions options;
    options.mouse_present = present;
    return options;
}

// The game's block loaded into a machine with or without a driver.
struct MouseBlockTest : ::testing::Test {
    explicit MouseBlockTest(bool mouse_present = true) : tm(options_with_mouse(mouse_present)) {
        // An error report waits for a key that no test here sends; after this idle limit of 1 ms
        // the host quits and the wait ends.
        tm.host.idle_limit_ns = 1'000'000;
        load_mouse_block(game_mouse_block);
    }
    TestMachine tm;
    // Declared after tm because it is bound to a part of tm's machine, which has to exist first.
    MouseDriver& driver = tm.machine.mouse;
};

TEST_F(MouseBlockTest, install_registers_the_handler_with_the_pointer_hidden) {
    mouse_install();
    EXPECT_TRUE(driver.handler_registered());
    EXPECT_FALSE(driver.pointer_shown());
    // Install leaves the counter at -1, so a single show is enough to reach zero.
    mouse_show_pointer();
    EXPECT_TRUE(driver.pointer_shown());
}

struct EventCase {
    int x, y, buttons;
};

class MouseEventTest : public MouseBlockTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(MouseEventTest, event_reaches_the_words_through_the_handler) {
    const auto [x, y, buttons] = GetParam();
    mouse_install();
    tm.machine.mouse_event(x, y, buttons);
    EXPECT_EQ(words(), (MouseWords{x, y, buttons}));
}

// The cases cover movement without a button, the far corner of a 640x350 screen, and button bits
// alone and combined: 3 is bits 0 and 1 together, 4 is bit 2.
INSTANTIATE_TEST_SUITE_P(Events, MouseEventTest,
                         ::testing::Values(EventCase{1, 0, 0}, EventCase{639, 349, 0}, EventCase{0, 0, 1},
                                           EventCase{300, 120, 3}, EventCase{300, 120, 2},
                                           EventCase{12, 34, 4}));

TEST_F(MouseBlockTest, words_are_read_as_signed_little_endian) {
    auto bytes = game_mouse_block;
    // The low byte comes first: 34 12 is 0x1234, FF FF is -1, and 01 80 is 0x8001, which is 32769
    // - 65536 = -32767 when signed.
    bytes[0] = 0x34, bytes[1] = 0x12, bytes[2] = 0xFF, bytes[3] = 0xFF, bytes[4] = 0x01, bytes[5] = 0x80;
    load_mouse_block(bytes);
    EXPECT_EQ(words(), (MouseWords{0x1234, -1, -32767}));
}

TEST_F(MouseBlockTest, without_the_handler_events_leave_the_words_alone) {
    tm.machine.mouse_event(300, 120, 1);
    EXPECT_EQ(words(), (MouseWords{0, 0, 0}));
    // The driver itself still follows the pointer.
    EXPECT_EQ(driver.pointer_x(), 300);
    EXPECT_EQ(driver.pointer_y(), 120);
}

TEST_F(MouseBlockTest, installing_twice_keeps_one_handler_and_the_pointer_hidden) {
    mouse_install();
    mouse_show_pointer();
    // The second install has to bring the counter from 0 back to -1, or the pointer would stay
    // visible.
    mouse_install();
    EXPECT_TRUE(driver.handler_registered());
    EXPECT_FALSE(driver.pointer_shown());
    tm.machine.mouse_event(5, 6, 1);
    EXPECT_EQ(words(), (MouseWords{5, 6, 1}));
    mouse_show_pointer();
    EXPECT_TRUE(driver.pointer_shown());
}

TEST_F(MouseBlockTest, hides_count_down_and_install_puts_the_counter_back) {
    mouse_install();
    mouse_show_pointer();
    // From 0, two hides go to -2 and one show reaches -1, still hidden. The install below sets -1
    // again, so the next show reaches 0.
    mouse_hide_pointer();
    mouse_hide_pointer();
    mouse_show_pointer();
    EXPECT_FALSE(driver.pointer_shown());
    mouse_install();
    mouse_show_pointer();
    EXPECT_TRUE(driver.pointer_shown());
}

TEST_F(MouseBlockTest, show_never_raises_the_counter_above_zero) {
    mouse_install();
    mouse_show_pointer();
    // Were the second show to raise the counter to 1, the single hide would leave it at 0 and the
    // pointer visible.
    mouse_show_pointer();
    mouse_hide_pointer();
    EXPECT_FALSE(driver.pointer_shown());
}

TEST_F(MouseBlockTest, reloading_sets_the_words_to_zero_until_the_next_event) {
    mouse_install();
    tm.machine.mouse_event(300, 120, 1);
    // Loading replaces the block's bytes, words included, but leaves the driver's registration
    // alone, so the next event reaches the handler without another install.
    load_mouse_block(game_mouse_block);
    EXPECT_EQ(words(), (MouseWords{0, 0, 0}));
    tm.machine.mouse_event(301, 120, 1);
    EXPECT_EQ(words(), (MouseWords{301, 120, 1}));
}

TEST_F(MouseBlockTest, reset_drops_the_handler_and_hides_the_pointer) {
    mouse_install();
    mouse_show_pointer();
    mouse_reset();
    EXPECT_FALSE(driver.handler_registered());
    EXPECT_FALSE(driver.pointer_shown());
    // With the handler gone, the event no longer changes the words, which are still zero from
    // loading.
    tm.machine.mouse_event(7, 8, 1);
    EXPECT_EQ(words(), (MouseWords{0, 0, 0}));
}

TEST_F(MouseBlockTest, handler_is_called_only_for_events_in_its_mask) {
    // mouse_install with "mov cx, 0x0002": left presses only.
    auto bytes = game_mouse_block;
    // Bytes 22 and 23 hold the event mask, low byte first. Bit 1 is the left press; movement is
    // bit 0, left release bit 2 and right press bit 3, so the last two events below must not
    // change the words.
    bytes[22] = 0x02, bytes[23] = 0x00;
    load_mouse_block(bytes);
    mouse_install();
    tm.machine.mouse_event(10, 20, 0);  // movement
    EXPECT_EQ(words(), (MouseWords{0, 0, 0}));
    tm.machine.mouse_event(10, 20, 1);  // left press
    EXPECT_EQ(words(), (MouseWords{10, 20, 1}));
    tm.machine.mouse_event(10, 20, 0);  // left release
    tm.machine.mouse_event(11, 20, 2);  // movement and right press
    EXPECT_EQ(words(), (MouseWords{10, 20, 1}));
}

TEST_F(MouseBlockTest, program_end_resets_the_driver) {
    mouse_install();
    // The program ends without calling mouse_reset itself; end_program has to do it.
    EXPECT_EQ(run_until_end([] { end_program(); }), ExitStatus::Normal);
    EXPECT_FALSE(driver.handler_registered());
}

TEST_F(MouseBlockTest, broken_handler_stops_the_program_with_a_run_time_error) {
    auto bytes = game_mouse_block;
    // Byte 36 is run when an event arrives, not during loading or installing, so the error appears
    // inside mouse_event. Ending the program then also drops the handler.
    bytes[36] = 0x90;  // not an instruction the block may hold
    load_mouse_block(bytes);
    mouse_install();
    EXPECT_EQ(run_until_end([&] { tm.machine.mouse_event(1, 2, 0); }), ExitStatus::Error);
    EXPECT_FALSE(driver.handler_registered());
}

struct NoDriverTest : MouseBlockTest {
    // The same block on a machine without a driver: its routines still run, but no handler is
    // registered and no event reaches the words.
    NoDriverTest() : MouseBlockTest(false) {}
};

TEST_F(NoDriverTest, words_stay_zero_and_the_pointer_stays_hidden) {
    mouse_install();
    mouse_show_pointer();
    tm.machine.mouse_event(300, 120, 1);
    tm.machine.mouse_event(310, 130, 0);
    EXPECT_EQ(words(), (MouseWords{0, 0, 0}));
    EXPECT_FALSE(driver.handler_registered());
    EXPECT_FALSE(driver.pointer_shown());
    mouse_reset();
    EXPECT_EQ(words(), (MouseWords{0, 0, 0}));
}

}  // namespace
}  // namespace vornlisk
