/*
 * Steps a KeyRepeater through time one millisecond at a time and writes down each repeat it hands
 * out. A case lists presses and releases with their times; the loop applies those of the current
 * millisecond, then takes the repeats that are due, and at the end compares the whole record as
 * one text. Time is passed in as a number, so no real clock is involved.
 */
#include "host/common/key_repeat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vornlisk {
namespace {

constexpr std::int64_t ms = 1'000'000;

// What happens at a whole millisecond, before the repeats due then are taken.
struct Step {
    // The steps of a case must be in order of time: the loop looks at the next one alone, so a
    // step earlier than the one before it would not be reached and would hold up the rest.
    std::int64_t at_ms;
    enum class Op { Press, Release, ReleaseAll } op;
    char key;  // the held key's id and the character it repeats
};

struct RepeatCase {
    const char* name;
    RepeatTiming timing;
    std::vector<Step> steps;
    std::int64_t until_ms;
    std::string expected;  // each repeat as <char>@<ms>, the millisecond it was taken at
};

// GoogleTest finds this by its name and argument and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }

class KeyRepeatCases : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(KeyRepeatCases, held_keys_repeat_at_their_own_times) {
    const RepeatCase& c = GetParam();
    KeyRepeater repeater(c.timing);
    std::string taken;
    std::size_t next_step = 0;
    for (std::int64_t t = 0; t <= c.until_ms; ++t) {
        // Steps come before the repeats of the same millisecond, so a key released at 500 ms, just
        // when its first repeat is due, gives none. Several steps may share a millisecond, as when
        // two keys are let go at 800.
        for (; next_step < c.steps.size() && c.steps[next_step].at_ms == t; ++next_step) {
            const Step& step = c.steps[next_step];
            const auto id = static_cast<HeldKeyId>(step.key);
            if (step.op == Step::Op::Press)
                repeater.press(id, KeyPress{static_cast<std::uint8_t>(step.key), 0, false}, t * ms);
            else if (step.op == Step::Op::Release)
                repeater.release(id);
            else
                repeater.release_all();
        }
        // More than one key can be due in a millisecond, and the record keeps the order in which
        // they are handed out.
        for (const KeyPress& key : repeater.take_due(t * ms)) {
            if (!taken.empty()) taken += ' ';
            taken += std::string(1, static_cast<char>(key.character)) + "@" + std::to_string(t);
        }
    }
    EXPECT_EQ(taken, c.expected);
}

using Op = Step::Op;
// The defaults, as the cases show them: 500 ms before the first repeat, then 10.9 a second, with
// each held key repeating for itself.
constexpr RepeatTiming pc_timing{};
// The same delay and rate, but only the key pressed last repeats. With R pressed at 0 and 4 at
// 200, R falls silent before its first repeat at 500, and 4 starts at 700.
constexpr RepeatTiming last_key{RepeatTiming::Mode::LastKey, 500 * ms, 10.9};

// At 10.9 a second the repeats fall 91.74 ms apart: 500, 591.7, 683.5, 775.2,
// 867.0 ms after the press, each taken at the next whole millisecond.
INSTANTIATE_TEST_SUITE_P(
    KeyRepeat, KeyRepeatCases,
    ::testing::Values(
        RepeatCase{"one_key_at_the_pc_timing",
                   pc_timing,
                   {{0, Op::Press, 'R'}, {800, Op::Release, 'R'}},
                   2000,
                   "R@500 R@592 R@684 R@776"},
        RepeatCase{
            "two_held_keys_repeat_together_interleaved",
            pc_timing,
            {{0, Op::Press, 'R'}, {200, Op::Press, '4'}, {800, Op::Release, 'R'}, {800, Op::Release, '4'}},
            2000,
            "R@500 R@592 R@684 4@700 R@776 4@792"},
        RepeatCase{
            "one_released_the_other_goes_on",
            pc_timing,
            {{0, Op::Press, 'R'}, {200, Op::Press, '4'}, {600, Op::Release, 'R'}, {900, Op::Release, '4'}},
            2000,
            "R@500 R@592 4@700 4@792 4@884"},
        RepeatCase{
            "last_key_repeats_only_the_newest",
            last_key,
            {{0, Op::Press, 'R'}, {200, Op::Press, '4'}, {800, Op::Release, '4'}, {800, Op::Release, 'R'}},
            2000,
            "4@700 4@792"},
        // As on the PC: the older key, still held, does not take up repeating.
        RepeatCase{"last_key_released_ends_repeats_while_another_is_held",
                   last_key,
                   {{0, Op::Press, 'R'}, {200, Op::Press, '4'}, {750, Op::Release, '4'}},
                   2000,
                   "4@700"},
        RepeatCase{
            "last_key_release_of_an_older_key_changes_nothing",
            last_key,
            {{0, Op::Press, 'R'}, {200, Op::Press, '4'}, {300, Op::Release, 'R'}, {800, Op::Release, '4'}},
            2000,
            "4@700 4@792"},
        RepeatCase{"release_at_the_due_millisecond_stops_that_repeat",
                   pc_timing,
                   {{0, Op::Press, 'R'}, {500, Op::Release, 'R'}},
                   2000,
                   ""},
        RepeatCase{"release_all_stops_every_key_until_pressed_anew",
                   pc_timing,
                   {{0, Op::Press, 'R'},
                    {100, Op::Press, '4'},
                    {650, Op::ReleaseAll, 0},
                    {700, Op::Release, 'R'},
                    {1000, Op::Press, 'R'},
                    {1600, Op::Release, 'R'}},
                   2000,
                   "R@500 R@592 4@600 R@1500 R@1592"},
        RepeatCase{
            "a_new_press_waits_the_whole_delay_again",
            pc_timing,
            {{0, Op::Press, 'R'}, {550, Op::Release, 'R'}, {600, Op::Press, 'R'}, {1150, Op::Release, 'R'}},
            2000,
            "R@500 R@1100"},
        RepeatCase{"delay_and_rate_as_set",
                   RepeatTiming{RepeatTiming::Mode::EachKey, 250 * ms, 30.0},
                   {{0, Op::Press, 'R'}, {360, Op::Release, 'R'}},
                   2000,
                   "R@250 R@284 R@317 R@350"},
        // Held for a minute: the last of some 650 repeats falls where the rate
        // says, not where that many rounded intervals would put it.
        RepeatCase{"long_hold_does_not_drift",
                   pc_timing,
                   {{0, Op::Press, 'R'}, {59'950, Op::Release, 'R'}},
                   60'000,
                   [] {
                       std::string all;
                       for (std::int64_t k = 0;; ++k) {
                           // The due time is worked out from the press for each k, so rounding
                           // does not add up. For k = 647 it is 59857.8 ms, taken at 59858; 647
                           // steps of 92 ms would give 60024.
                           const std::int64_t due_ns =
                               500 * ms + std::llround(static_cast<double>(k) * 1e9 / 10.9);
                           // Rounds up to the next whole millisecond, as the loop can take a
                           // repeat no sooner: 591.74 becomes 592.
                           const std::int64_t taken_ms = (due_ns + ms - 1) / ms;
                           // The release at 59950 is applied before that millisecond's repeats are
                           // taken. The repeat for k = 648 is due at 59949.5 and would be taken at
                           // 59950, so the list ends before it.
                           if (taken_ms >= 59'950) return all;
                           all += (all.empty() ? "R@" : " R@") + std::to_string(taken_ms);
                       }
                   }()}),
    [](const ::testing::TestParamInfo<RepeatCase>& param_info) {
        // The name becomes part of the test's name, so it may hold letters, digits and underscores
        // but no blanks.
        return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace vornlisk
