/*
 * Runs the game-over screen on a simulated machine and checks what it writes and how it takes the
 * answer. GameOver sets the damage records, prepares mouse and display, and queues the typed
 * answer before run() calls the screen, so the whole input is fixed in advance. One parameterised
 * suite compares all 25 text rows for each outcome of a duel; the other checks which answers end
 * the program and which return to the caller. An empty result from run() means that the screen
 * returned, a status that the program ended.
 */
#include "flow/game_over.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "flow/mouse_stub.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "support/case_name.h"
#include "support/test_machine.h"
#include "support/text_cells.h"

namespace vornlisk::testing {
namespace {

// The game-over screen after a duel, the answer typed at 1 ms and Enter after it.
struct GameOver {
    // The member test_machine is built before this body runs, so the platform calls below already
    // have their machine. The records are reset first, as a later reset could undo the damage set
    // here.
    GameOver(int kaldren_damage, int bryx_damage, std::string_view answer) {
        reset_records();
        kaldren.damage = static_cast<std::int16_t>(kaldren_damage);
        bryx.damage = static_cast<std::int16_t>(bryx_damage);
        // As after a game: the cycle loaded the mouse block from the first
        // data item, the menu installed it.
        load_mouse_stub();
        mouse_install();
        // The duel's mode, so that a test finding 640x350 afterwards knows the screen changed it.
        set_screen_mode(ScreenMode::Graphics320x200);
        // All keys share the time 1 ms, so the answer depends on the host delivering them in the
        // order they were queued, with Enter last.
        for (char c : answer) test_machine.host.key_at_ms(1, char_key(c));
        test_machine.host.key_at_ms(1, char_key('\r'));
        test_machine.host.idle_limit_ns = 1'000'000;
    }
    std::optional<ExitStatus> run() {
        return run_until_end([] { show_game_over(); });
    }

    TestMachine test_machine;
};

// The whole text row: the text from column 1, blanks after it.
::testing::AssertionResult row_reads(int row, std::string_view text, int colour) {
    std::string whole_row(text);
    // Padding to 80 columns makes the check fail on remains of older text to the right of the
    // expected words.
    whole_row.resize(80, ' ');
    return text_written(row, 1, whole_row, colour);
}

struct Line {
    std::string_view text;
    int colour;
};

// One outcome of a duel: the damage each side has taken and the rows the screen must then show.
struct DeathCase {
    std::string name;
    int kaldren_damage, bryx_damage;
    std::vector<Line> rows;  // from row 1 down
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

class GameOverRows : public ::testing::TestWithParam<DeathCase> {};

TEST_P(GameOverRows, show_who_died_and_the_hit_points_left_in_their_colours) {
    const DeathCase& c = GetParam();
    GameOver screen(c.kaldren_damage, c.bryx_damage, "y");
    // An answer of "y" must return to the caller, not end the program.
    ASSERT_EQ(screen.run(), std::nullopt);

    EXPECT_EQ(machine().display.mode, ScreenMode::Graphics640x350);
    // The colour stays in force after the return; the menu tests use 10 as one of their two
    // starting colours for that reason.
    EXPECT_EQ(machine().display.text_colour, 10);
    int row = 1;
    // The row number has already moved on when the message is built, hence row - 1 in it.
    for (const Line& line : c.rows)
        EXPECT_TRUE(row_reads(row++, line.text, line.colour)) << "row " << row - 1;
    // The rows below the expected lines must be blank: with both dead, eight lines are given and
    // rows 9 to 25 are checked here.
    for (; row <= 25; ++row) EXPECT_TRUE(row_reads(row, "", 0)) << "row " << row;
}

// The points left are 44 less the damage, so 21 gives 23. A duellist at 0 is written in colour 4,
// one with points left in colour 3. With both dead, the two death lines push the rest down by one
// row.
INSTANTIATE_TEST_SUITE_P(Deaths, GameOverRows,
                         ::testing::Values(DeathCase{"kaldren_dead",
                                                     44,
                                                     21,
                                                     {{"KALDREN DEAD!", 15},
                                                      {"HIT POINTS LEFT:", 2},
                                                      {"KALDREN: 0 OUT OF 44", 4},
                                                      {"BRYX: 23 OUT OF 44", 3},
                                                      {"", 0},
                                                      {"PLAY AGAIN", 10},
                                                      {"? y", 10}}},
                                           DeathCase{"bryx_dead",
                                                     0,
                                                     44,
                                                     {{"BRYX DEAD!", 15},
                                                      {"HIT POINTS LEFT:", 2},
                                                      {"KALDREN: 44 OUT OF 44", 3},
                                                      {"BRYX: 0 OUT OF 44", 4},
                                                      {"", 0},
                                                      {"PLAY AGAIN", 10},
                                                      {"? y", 10}}},
                                           DeathCase{"both_dead",
                                                     44,
                                                     44,
                                                     {{"KALDREN DEAD!", 15},
                                                      {"BRYX DEAD!", 15},
                                                      {"HIT POINTS LEFT:", 2},
                                                      {"KALDREN: 0 OUT OF 44", 4},
                                                      {"BRYX: 0 OUT OF 44", 4},
                                                      {"", 0},
                                                      {"PLAY AGAIN", 10},
                                                      {"? y", 10}}}),
                         vornlisk::testing::case_name);

struct AnswerCase {
    std::string name;
    std::string typed;
    bool ends_program;
};

// The quotes make blanks and an empty answer visible in the output.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class GameOverAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Declining ends the program through the farewell; anything else returns for
// another game.
TEST_P(GameOverAnswers, only_n_or_no_decline_another_game) {
    const AnswerCase& c = GetParam();
    // With Bryx alone dead, "PLAY AGAIN" stands in row 6, the row that the check at 5 ms reads.
    GameOver screen(0, 44, c.typed);
    // Stays false unless the check at 5 ms runs and finds the row blank, so it also serves the
    // answers that return before then.
    bool farewell_shown = false;
    screen.test_machine.host.at_ms(5, [&farewell_shown](Machine&) {
        // "PLAY AGAIN" is gone: the farewell cleared the screen and waits for a key.
        farewell_shown = static_cast<bool>(text_written(6, 1, "          ", 0));
    });
    screen.test_machine.host.key_at_ms(10, char_key(' '));  // leaves the farewell
    const std::optional<ExitStatus> end = screen.run();
    EXPECT_EQ(farewell_shown, c.ends_program);
    if (c.ends_program) {
        EXPECT_EQ(end, ExitStatus::Normal);
    } else {
        EXPECT_EQ(end, std::nullopt);
    }
}

// Letter case, blanks around the word and enclosing quotes make no difference, but the whole
// answer must match: "NOPE" and "NO!" start another game, as does Enter alone.
INSTANTIATE_TEST_SUITE_P(
    Answers, GameOverAnswers,
    ::testing::Values(AnswerCase{"lower_n", "n", true}, AnswerCase{"capital_no", "NO", true},
                      AnswerCase{"mixed_no", "nO", true}, AnswerCase{"no_among_blanks", " no ", true},
                      AnswerCase{"quoted_no", "\"No\"", true}, AnswerCase{"enter_alone", "", false},
                      AnswerCase{"yes", "Y", false}, AnswerCase{"nope", "NOPE", false},
                      AnswerCase{"no_with_exclamation", "NO!", false}),
    vornlisk::testing::case_name);

}  // namespace
}  // namespace vornlisk::testing
