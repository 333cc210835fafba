#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "flow/screen_cycle.h"
#include "reliability/game_script.h"
#include "reliability/process_usage.h"
#include "reliability/sanitizer_build.h"
#include "support/case_name.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/test_machine.h"
#include "support/text_cells.h"

namespace vornlisk::testing {
namespace {

constexpr int million = 1'000'000;
constexpr std::int64_t flood_ms = 5'000;
constexpr std::int64_t menu_ms = menu_after_ms + 500;
constexpr long one_megabyte_kb = 1024;

struct Flood {
    const char* name;
    std::function<void(TestHost&)> schedule;
};

void PrintTo(const Flood& flood, std::ostream* out) { *out << flood.name; }

const Flood floods[] = {
    {"million_keys_in_one_instant",
     [](TestHost& host) {
         host.at_ms(flood_ms, [](Machine& m) {
             for (int i = 0; i < million; ++i) m.key_press(char_key('x'));
         });
     }},
    // While the menu runs, so that every event goes through the mouse
    // block's handler; no event has the left button alone, so none chooses.
    {"million_mouse_events_in_the_menu",
     [](TestHost& host) {
         host.at_ms(menu_ms, [](Machine& m) {
             for (int i = 0; i < million; ++i) m.mouse_event(i % 640, i % 350, (i % 4) * 2 % 8);
             m.mouse_event(0, 0, 0);
         });
     }},
    {"key_every_millisecond_through_intro_and_tune",
     [](TestHost& host) {
         for (std::int64_t ms = 0; ms < menu_after_ms; ++ms) host.key_at_ms(ms, char_key('x'));
     }},
};

class InputFloods : public ::testing::TestWithParam<Flood> {};

// The keyboard buffer drops what does not fit and the mouse driver keeps
// only the last event: the intro, the tune and the menu go on as ever, in
// the memory they had, and a click still starts a game.
TEST_P(InputFloods, game_goes_on_to_the_menu_and_a_duel_in_bounded_memory) {
    TestMachine t(MachineOptions{.drive_a = VORNLISK_SOURCE_DIR "/drive_a"});
    long resident_before_kb = 0, resident_after_kb = 0;
    std::size_t most_keys_waiting = 0;
    ::testing::AssertionResult menu_shown = ::testing::AssertionFailure() << "the menu was never looked at";
    bool duel_started = false;
    t.host.at_ms(flood_ms - 1, [&](Machine&) { resident_before_kb = resident_kb(); });
    GetParam().schedule(t.host);
    t.host.at_ms(menu_ms + 100, [&](Machine& m) {
        resident_after_kb = resident_kb();
        menu_shown = text_written(7, 35, "New Game", 15);
        most_keys_waiting = m.keyboard.size();
        m.mouse_event(new_game_point.x, new_game_point.y, 1);
    });
    t.host.at_ms(menu_ms + 120, [](Machine& m) { m.mouse_event(new_game_point.x, new_game_point.y, 0); });
    t.host.at_ms(menu_ms + 2000, [&](Machine& m) {
        duel_started = m.display.mode == ScreenMode::Graphics320x200;
        m.request_quit();
    });

    EXPECT_EQ(run_until_end(run_screen_cycle), ExitStatus::Normal);
    EXPECT_TRUE(menu_shown);
    EXPECT_TRUE(duel_started);
    EXPECT_LE(most_keys_waiting, KeyboardBuffer::capacity);
    if (built_with_address_sanitizer()) return;
    EXPECT_LT(resident_after_kb - resident_before_kb, one_megabyte_kb)
        << "resident " << resident_before_kb << " KiB before, " << resident_after_kb << " after";
}

INSTANTIATE_TEST_SUITE_P(Floods, InputFloods, ::testing::ValuesIn(floods), vornlisk::testing::case_name);

// The same held key through the binary: the menu looks exactly as without it.
TEST(InputFloodsThroughTheBinary, key_held_through_intro_and_tune_leaves_the_menu_as_without_it) {
    const std::string menu_shot = "wait " + std::to_string(menu_ms - menu_after_ms) + "\nshot menu.png\n";
    std::string held;
    for (std::int64_t ms = 0; ms < menu_after_ms; ++ms) held += "key x\nwait 1\n";
    TempFolder quiet, flooded;
    const ProgramRun quiet_run =
        run_script(quiet, "wait " + std::to_string(menu_after_ms) + "\n" + menu_shot);
    const ProgramRun flooded_run = run_script(flooded, held + menu_shot);
    ASSERT_EQ(quiet_run.exit_status, 0) << describe(quiet_run);
    EXPECT_EQ(flooded_run.exit_status, 0) << describe(flooded_run);
    EXPECT_EQ(read_indexed_png(flooded / "menu.png").pixels, read_indexed_png(quiet / "menu.png").pixels);
    if (built_with_address_sanitizer()) return;
    EXPECT_LT(flooded_run.peak_memory_kb, quiet_run.peak_memory_kb + 4 * one_megabyte_kb)
        << "the script's 28000 lines are held in memory, nothing more";
}

}  // namespace
}  // namespace vornlisk::testing
