/*
 * Checks how a program ends, either through a run-time error or through end_program. An error is
 * written to stderr and the machine's console notes, shown on the screen, and held there until a
 * new key arrives or the host quits; then the program ends with ExitStatus::Error. end_program
 * restores text mode, stops the sound, closes the file and resets the mouse, unless the machine is
 * already ending. The bodies run inside run_until_end or a capturing helper, which turns the
 * unwinding into a status.
 */
#include "platform/program_ending.h"

#include <gtest/gtest.h>

#include "captured_ending.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/mouse.h"
#include "platform/sound.h"
#include "screen_fixture.h"
#include "support/mouse_block_bytes.h"
#include "support/test_machine.h"

namespace vornlisk::testing {
namespace {

// The report names the function that raised the error, so the names of these two helpers are part
// of the expected texts below.
void fail_reading() { run_time_error("Device I/O error"); }
void fail_calling() { run_time_error("Illegal function call"); }

class ErrorReport : public ScreenTest {
protected:
    // Ten simulated minutes, far beyond the scheduled keys and events, so the host does not quit
    // first unless a test lowers the limit.
    ErrorReport() { test.host.idle_limit_ns = 600'000'000'000; }

    // Whether any row of the screen holds the text.
    bool screen_shows(std::string_view text) const {
        // Screen rows are numbered from 1.
        for (int row = 1; row <= 25; ++row)
            if (row_text(row).find(text) != std::string::npos) return true;
        return false;
    }

    std::string error_output;

    std::optional<ExitStatus> run(const std::function<void()>& body) {
        CapturedEnding ending = run_capturing_stderr(body);
        // Kept in the fixture so that a test can check stderr after run has handed back just the
        // status.
        error_output = std::move(ending.error_output);
        return ending.status;
    }
};

TEST_F(ErrorReport, shows_the_message_and_where_then_waits_for_a_new_key) {
    test.machine.key_press(char_key('a'));     // waiting before the report: emptied
    test.host.key_at_ms(200, char_key('b'));   // during the pause: emptied
    test.host.key_at_ms(3000, char_key('c'));  // ends the wait
    const auto status = run([] {
        // Leaves the cursor behind "abc" on row 1; the report must begin on a new row instead of
        // continuing that text.
        print_text_inline("abc");
        fail_reading();
    });
    EXPECT_EQ(status, ExitStatus::Error);
    EXPECT_EQ(error_output, "vornlisk: Device I/O error in fail_reading\n");
    EXPECT_EQ(row_text(1), "abc");
    EXPECT_EQ(row_text(2), "Device I/O error in fail_reading");
    EXPECT_EQ(row_text(3), "Hit any key to return to system");
    EXPECT_EQ(test.machine.display.cursor_row, 4);
    EXPECT_EQ(test.machine.clock.now_ns(), 3'000'000'000);
    EXPECT_EQ(test.machine.keyboard.size(), 1u) << "the key that ended the wait is still there";
}

TEST_F(ErrorReport, the_machine_keeps_every_console_line_for_the_host_to_show) {
    // Fires while the first report is waiting for a key, so both errors come from a single run.
    test.host.at_ms(1000, [](Machine&) { fail_calling(); });
    EXPECT_EQ(run(fail_reading), ExitStatus::Error);
    // The same lines as on stderr, without the program's name.
    EXPECT_EQ(test.machine.console_notes,
              (std::vector<std::string>{"Device I/O error in fail_reading",
                                        "Illegal function call in fail_calling"}));
    EXPECT_EQ(
        error_output,
        "vornlisk: Device I/O error in fail_reading\nvornlisk: Illegal function call in fail_calling\n");
}

TEST_F(ErrorReport, ends_with_error_when_the_host_quits_during_the_wait) {
    // No key is scheduled, so the host quits after one idle second; the status must still be
    // Error, not the Normal of an ordinary quit.
    test.host.idle_limit_ns = 1'000'000'000;
    EXPECT_EQ(run(fail_reading), ExitStatus::Error);
}

TEST_F(ErrorReport, error_while_reporting_ends_the_program_instead_of_reporting_again) {
    test.host.at_ms(1000, [](Machine&) { run_time_error("Illegal function call"); });
    EXPECT_EQ(run(fail_reading), ExitStatus::Error);
    EXPECT_TRUE(screen_shows("Device I/O error"));
    EXPECT_FALSE(screen_shows("Illegal function call"));
    EXPECT_NE(error_output.find("Illegal function call"), std::string::npos) << "still told on stderr";
}

TEST(EndProgram, returns_to_text_mode_silences_and_closes_with_the_given_status) {
    TestMachine t;
    set_screen_mode(ScreenMode::Graphics640x350);
    play_tone(1000, 50);
    // Stops 100 ms into the tone. A busy time equal to the present then shows that the rest of the
    // tone was cut off.
    t.machine.clock.advance(100'000'000);
    EXPECT_EQ(run_until_end([] { end_program(); }), ExitStatus::Normal);
    EXPECT_EQ(t.machine.display.mode, ScreenMode::Text80x25);
    EXPECT_EQ(t.machine.display.cursor_row, 1);
    EXPECT_EQ(t.machine.speaker.busy_until_ns(), 100'000'000);
    EXPECT_TRUE(t.machine.ending);
}

TEST(EndProgram, closes_the_open_file) {
    TestMachine t;
    const auto root = std::filesystem::temp_directory_path() / "vornlisk_end_program_closes";
    std::filesystem::create_directories(root);
    t.machine.drive_a.set_root(root);
    open_binary("A:\\F");
    // Passes Error to show that the given status comes back, not a fixed Normal.
    EXPECT_EQ(run_until_end([] { end_program(ExitStatus::Error); }), ExitStatus::Error);
    EXPECT_FALSE(t.machine.drive_a.is_open());
    std::filesystem::remove_all(root);
}

TEST(EndProgram, resets_the_mouse_driver_once_the_handler_is_registered) {
    TestMachine t;
    load_mouse_block(game_mouse_block);
    mouse_install();
    // Without this check, the last expectation would also hold if the install had never registered
    // anything.
    ASSERT_TRUE(t.machine.mouse.handler_registered());
    EXPECT_EQ(run_until_end([] { end_program(); }), ExitStatus::Normal);
    EXPECT_FALSE(t.machine.mouse.handler_registered());
}

TEST(EndProgram, called_while_ending_only_unwinds) {
    TestMachine t;
    set_screen_mode(ScreenMode::Graphics320x200);
    // With the flag already set, end_program must skip the clean-up; the graphics mode still being
    // there shows that it did.
    t.machine.ending = true;
    EXPECT_EQ(run_until_end([] { end_program(); }), ExitStatus::Normal);
    EXPECT_EQ(t.machine.display.mode, ScreenMode::Graphics320x200);
}

}  // namespace
}  // namespace vornlisk::testing
