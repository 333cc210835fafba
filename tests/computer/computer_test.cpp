// The computer's judgement on constructed duel records, its delay and its
// rate, and its play through the binary.
#include "computer/computer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "computer/mage_player.h"
#include "computer/shot_path.h"
#include "data/duel_numbers.h"
#include "support/case_name.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/text_cells.h"

namespace vornlisk {
namespace {

// Times are in nanoseconds. A pass of the duel loop counts as 250 microseconds, so four of them
// make a millisecond.
constexpr std::int64_t ms = 1'000'000;
constexpr std::int64_t pass_ns = 250'000;

Mage mage_at(int x, int y) {
    Mage mage;
    mage.x = static_cast<std::int16_t>(x);
    mage.y = static_cast<std::int16_t>(y);
    return mage;
}

// A spell cast by caster at target, as the duel launches it, moved on by steps columns.
SpellShot shot_from(const Mage& caster, const Mage& target, const Mage& kaldren_side, const Mage& bryx_side,
                    int steps) {
    // The line runs through both mages, and the slope is the same whoever casts because both
    // differences change sign together. The mages must stand in different columns, or the slope
    // divides by zero. For KALDREN at (25, 20) and BRYX at (200, 135) the slope is 115 / 175,
    // about 0.657, and the intercept about 3.57; ten steps on, the spell is at x = 35, y = 26.57,
    // rounded to 27.
    SpellShot shot;
    shot.active = 1;
    shot.target_x = target.x;
    shot.target_y = target.y;
    shot.slope = static_cast<float>(static_cast<double>(kaldren_side.y - bryx_side.y) /
                                    static_cast<double>(kaldren_side.x - bryx_side.x));
    shot.intercept = static_cast<float>(caster.y - caster.x * static_cast<double>(shot.slope));
    const int direction = target.x < caster.x ? -1 : 1;
    shot.x = static_cast<std::int16_t>(caster.x + direction * steps);
    shot.y =
        static_cast<std::int16_t>(std::nearbyint(shot.x * static_cast<double>(shot.slope) + shot.intercept));
    return shot;
}

// Positions are given for both sides whoever is shot at; side picks the target and the other mage
// becomes the shooter. With steps_flown = 0 the spell is still at the shooter's own place.
struct DodgeCase {
    const char* name;
    Side side;  // who is shot at
    int kaldren_x, kaldren_y, bryx_x, bryx_y;
    int steps_flown;
};

class Dodge : public ::testing::TestWithParam<DodgeCase> {};

// The spell would hit if it stood still; the key it presses takes it off
// the line in time.
TEST_P(Dodge, steps_off_the_line_of_a_spell_coming_at_it) {
    const DodgeCase& c = GetParam();
    DuelRecords seen;
    seen.kaldren = mage_at(c.kaldren_x, c.kaldren_y);
    seen.bryx = mage_at(c.bryx_x, c.bryx_y);
    // A reference into seen, so the shot and the spent magic set below become part of the records
    // the player is shown.
    Mage& shooter = c.side == Side::Bryx ? seen.kaldren : seen.bryx;
    const Mage& target = c.side == Side::Bryx ? seen.bryx : seen.kaldren;
    shooter.shot = shot_from(shooter, target, seen.kaldren, seen.bryx, c.steps_flown);
    shooter.magic_spent = 44;  // it cannot cast again meanwhile
    // The player decides at now on records that are 150 ms old, so the spell has flown on since it
    // was seen.
    const std::int64_t now = 1000 * ms, seen_ns = now - 150 * ms;
    // The interval is counted in passes and turned into nanoseconds. The first value puts the
    // spell's next move one interval after the records were seen.
    const SpellClock clock{seen_ns + start_spell_interval * pass_ns, start_spell_interval * pass_ns};
    const Course standing{{target.x, target.y}, {}, {}};
    // A course without keys is a mage who stands still. If the spell missed even then, the test
    // would pass without a dodge.
    ASSERT_TRUE(hit_time(shooter.shot, clock, standing)) << "the case must be a hit for one who stands";

    MagePlayer player(c.side, ComputerLevel::Hard, pass_ns, 1);
    const std::optional<MageKey> key = player.decide(now, seen_ns, seen);
    ASSERT_TRUE(key);
    // Casting or changing the spell doesn't get the mage off the line, so the key must be another
    // one.
    ASSERT_NE(*key, MageKey::Cast);
    ASSERT_NE(*key, MageKey::NextSpell);
    // It goes on pressing the same way as fast as it may; that course misses.
    std::vector<TimedKey> keys{{now, *key}};
    // This is 1000 / 11 rounded up, 91 ms: the shortest whole gap that keeps to 11 keys a second.
    const std::int64_t interval = (1000 + 10) / 11 * ms;
    // Five presses in all, the last 364 ms after the first. The list is complete before the loop
    // below takes pointers into it.
    for (int i = 1; i < 5; ++i) keys.push_back({now + i * interval, *key});
    bool missed = false;
    // Tries the course with the first key alone, then with two, and so on up to five. It is enough
    // that one of them misses, since the player may stop pressing once it is off the line.
    for (std::size_t n = 1; n <= keys.size() && !missed; ++n)
        missed = !hit_time(shooter.shot, clock, Course{{target.x, target.y}, {}, {keys.data(), n}});
    EXPECT_TRUE(missed) << "pressed " << static_cast<int>(*key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dodge,
    ::testing::Values(DodgeCase{"bryx_below_kaldren_far_left", Side::Bryx, 25, 20, 200, 135, 10},
                      DodgeCase{"bryx_below_kaldren_far_right", Side::Bryx, 265, 20, 80, 135, 10},
                      DodgeCase{"kaldren_above_bryx_far_right", Side::Kaldren, 35, 30, 240, 135, 5},
                      DodgeCase{"kaldren_above_bryx_far_left", Side::Kaldren, 215, 30, 30, 125, 5},
                      DodgeCase{"bryx_at_the_bottom_edge", Side::Bryx, 25, 60, 200, 145, 0}),
    testing::case_name);

// casts is the expected answer for all three levels; the other two fields are what should decide
// it.
struct CastCase {
    const char* name;
    int magic_spent;
    bool spell_in_flight;
    bool casts;
};

class Cast : public ::testing::TestWithParam<CastCase> {};

// Close by, with the other mage unable to cast, it casts if its magic and
// its own spell allow.
TEST_P(Cast, only_with_42_or_less_spent_and_its_spell_idle) {
    const CastCase& c = GetParam();
    DuelRecords seen;
    seen.kaldren = mage_at(135, 30);
    // With 44 spent KALDREN can't cast, so no threat gives BRYX a reason to dodge instead.
    seen.kaldren.magic_spent = 44;
    seen.bryx = mage_at(130, 135);
    seen.bryx.magic_spent = static_cast<std::int16_t>(c.magic_spent);
    // One step is enough: what matters is that the shot is marked active.
    if (c.spell_in_flight) seen.bryx.shot = shot_from(seen.bryx, seen.kaldren, seen.kaldren, seen.bryx, 1);
    for (const ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard}) {
        MagePlayer player(Side::Bryx, level, pass_ns, 3);
        const std::int64_t now = 2000 * ms;
        // The records are as old as the level's own reaction time, which differs from the fixed
        // 150 ms of the dodge cases.
        const std::optional<MageKey> key = player.decide(now, now - traits_of(level).reaction_ms * ms, seen);
        // An empty answer compares unequal to Cast, so pressing nothing counts as not casting.
        EXPECT_EQ(key == MageKey::Cast, c.casts) << name_of(level);
    }
}

// 42 and 43 lie on either side of the limit. spell_in_flight has no magic spent, so only the
// flying spell can hold the cast back.
INSTANTIATE_TEST_SUITE_P(Cases, Cast,
                         ::testing::Values(CastCase{"spent_42", 42, false, true},
                                           CastCase{"spent_43", 43, false, false},
                                           CastCase{"spent_44", 44, false, false},
                                           CastCase{"spell_in_flight", 0, true, false},
                                           CastCase{"nothing_spent", 0, false, true}),
                         testing::case_name);

// The comparison lets two whole runs be checked for equality, in time as well as in key.
struct Press {
    std::int64_t at_ms;
    ComputerPress press;
    bool operator==(const Press&) const = default;
};

// A duel that moves on its own: KALDREN jumps about and casts now and then,
// from the seed; from change_ms on (if given) he stands elsewhere.
std::vector<Press> run_computer(ComputerLevel level, std::uint64_t seed, std::int64_t duration_ms,
                                std::int64_t change_ms = -1) {
    Computer computer({ComputerSeats::Bryx, level, seed, pass_ns});
    // The world draws from a generator of its own with a fixed seed, so runs with different
    // computer seeds or levels still see the same positions. An added or reordered draw below
    // changes them for all the tests that use this function.
    ChoiceRandom world(42);
    Sight sight;
    sight.screen = Screen::Duel;
    sight.records.kaldren = mage_at(135, 20);
    sight.records.bryx = mage_at(130, 145);
    std::vector<Press> presses;
    std::vector<ComputerPress> now_pressed;
    for (std::int64_t t = 0; t < duration_ms; ++t) {
        // Every 60 ms KALDREN's column becomes one of 25, 35 and so on, BRYX's one of 20, 30 and
        // so on. They differ by an odd multiple of 5 and so never share a column, which would make
        // the line between them vertical.
        if (t % 60 == 0) {
            sight.records.kaldren.x = static_cast<std::int16_t>(25 + 10 * world.below(25));
            sight.records.kaldren.y = static_cast<std::int16_t>(20 + 10 * world.below(5));
            sight.records.bryx.x = static_cast<std::int16_t>(20 + 10 * world.below(25));
            sight.records.kaldren.magic_spent = static_cast<std::int16_t>(world.below(45));
        }
        // Comes after the jump, so a change at 4500, itself a multiple of 60, isn't overwritten in
        // the same step. It moves KALDREN to one edge or the other, always to a new column, and
        // lasts until the next jump: a change at 3001 ends at 3060. The default of -1 never
        // matches.
        if (t == change_ms)
            sight.records.kaldren.x = static_cast<std::int16_t>(sight.records.kaldren.x == 25 ? 265 : 25);
        // step adds to the list it is given, so without clearing it the earlier presses would be
        // recorded again at each later time.
        now_pressed.clear();
        computer.step(t * ms, sight, now_pressed);
        for (const ComputerPress& press : now_pressed) presses.push_back({t, press});
    }
    return presses;
}

TEST(Computer, sees_the_records_only_its_reaction_time_late) {
    for (const ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard}) {
        const std::int64_t reaction = traits_of(level).reaction_ms;
        for (const std::int64_t change : {3001, 4500, 7777}) {
            // The two runs share seed, level and world and differ only by the change, so a
            // difference in the keys can come from nothing else.
            const std::vector<Press> plain = run_computer(level, 5, 12000);
            const std::vector<Press> changed = run_computer(level, 5, 12000, change);
            // Keeps the presses made before the change could have been noticed. With a reaction of
            // 200 ms and a change at 3001, that would be those before 3201; one that differs there
            // means the computer saw too early.
            const auto before = [&](const std::vector<Press>& presses) {
                std::vector<Press> early;
                for (const Press& p : presses)
                    if (p.at_ms < change + reaction) early.push_back(p);
                return early;
            };
            EXPECT_EQ(before(plain), before(changed)) << name_of(level) << " change at " << change;
            // Two empty lists would be equal as well, so there must be something to compare.
            EXPECT_FALSE(before(plain).empty());
        }
    }
}

TEST(Computer, presses_no_more_keys_in_a_second_than_its_level_allows) {
    for (const ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard}) {
        const std::vector<Press> presses = run_computer(level, 7, 30000);
        const int allowed = traits_of(level).keys_per_second;
        int busiest = 0;
        // Counts the presses in the 1000 ms from each press on, the end not included. Windows that
        // start at a press are enough: any fuller window could be moved up to its first press
        // without losing one.
        for (std::size_t first = 0; first < presses.size(); ++first) {
            int in_second = 0;
            for (std::size_t i = first; i < presses.size() && presses[i].at_ms < presses[first].at_ms + 1000;
                 ++i)
                ++in_second;
            busiest = std::max(busiest, in_second);
        }
        EXPECT_LE(busiest, allowed) << name_of(level);
        // A computer that hardly pressed would keep within the limit without testing it, so it has
        // to come within two keys of it.
        EXPECT_GE(busiest, allowed - 2) << name_of(level) << ": the case must keep it busy";
    }
}

// run_computer builds everything anew, so the second run would also differ if state were left over
// from the first.
TEST(Computer, the_same_seed_gives_the_same_keys) {
    for (const ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard})
        EXPECT_EQ(run_computer(level, 11, 20000), run_computer(level, 11, 20000)) << name_of(level);
}

TEST(Computer, presses_nothing_outside_the_duel_unless_it_plays_the_demo) {
    for (const ComputerSeats seats : {ComputerSeats::Bryx, ComputerSeats::Both}) {
        // One Computer goes through the three screens in turn, with the clock starting again at 0
        // for each.
        Computer computer({seats, ComputerLevel::Hard, 1, pass_ns});
        std::vector<ComputerPress> presses;
        for (const Screen screen : {Screen::Menu, Screen::PlayAgain, Screen::Other}) {
            Sight sight;
            sight.screen = screen;
            std::vector<ComputerPress> here;
            for (std::int64_t t = 0; t < 10000; t += 1) computer.step(t * ms, sight, here);
            presses.insert(presses.end(), here.begin(), here.end());
        }
        if (seats == ComputerSeats::Bryx) {
            EXPECT_TRUE(presses.empty());
        } else {
            // Each screen stays up for 10000 steps and still gets a single press, so the computer
            // must remember that it has answered. Screen::Other gets none.
            ASSERT_EQ(presses.size(), 2u);
            EXPECT_EQ(presses[0].kind, ComputerPress::Kind::ClickNewGame);
            EXPECT_EQ(presses[1].kind, ComputerPress::Kind::AnswerYes);
        }
    }
}

TEST(Computer, a_person_who_types_first_answers_the_question) {
    Computer computer({ComputerSeats::Both, ComputerLevel::Normal, 1, pass_ns});
    Sight sight;
    sight.screen = Screen::PlayAgain;
    std::vector<ComputerPress> presses;
    for (std::int64_t t = 0; t < 10000; ++t) {
        // The typing is reported before the step of the same millisecond. The list is not cleared
        // between steps, so an answer given during the first second would fail the test too.
        if (t == 1000) computer.person_typed(t * ms);
        computer.step(t * ms, sight, presses);
    }
    EXPECT_TRUE(presses.empty());
}

// Through the binary.

using testing::run_script;
using testing::TempFolder;

// The person clicks New Game when the menu is up.
constexpr std::string_view click_new_game = "wait 15000\nmouse 320 91 1\nwait 5\nmouse 320 91 0\n";

// One round lasts 100 ms, so ten of them make a second; 110 seconds give 1100 rounds after the
// click.
std::string sitter_script(int seconds) {
    std::string script(click_new_game);
    for (int i = 0; i < seconds * 10; ++i) script += "key z\nwait 50\nkey a\nwait 50\n";
    return script;
}

// A file that can't be opened gives an empty string, not an error.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ComputerGame, hard_bryx_beats_kaldren_who_sits_and_casts) {
    for (const char* seed : {"1", "2", "3"}) {
        TempFolder folder;
        // The screen is taken after the keys and 5 more seconds, so the duel has to be decided by
        // then. Three seeds make it less likely that a single lucky game passes.
        const testing::ProgramRun run =
            run_script(folder, sitter_script(110) + "wait 5000\nshot end.png\n",
                       {"--computer", "bryx", "--computer-level", "hard", "--computer-seed", seed});
        ASSERT_EQ(run.exit_status, 0) << testing::describe(run);
        const testing::IndexedPng end = testing::read_indexed_png(folder / "end.png");
        // The result is read from the pixels of the shot at a fixed text position, which has to
        // follow if the end screen is laid out anew.
        EXPECT_TRUE(testing::text_in_cells([&end](int x, int y) { return end.at(x, y); }, 14, 3, 1,
                                           "KALDREN: 0 OUT OF 44", 4))
            << "seed " << seed;
    }
}

// A game against the computer replays from its recording without it, to
// the same pictures; the person's BRYX keys are written as KALDREN's.
TEST(ComputerGame, its_recording_replays_without_it) {
    // The shots have the same names in both runs, so each run needs a folder of its own.
    TempFolder played, replayed;
    std::string script(click_new_game);
    // One round waits 460 ms in all, so the 40 rounds take a little over 18 seconds of play.
    for (int i = 0; i < 40; ++i)
        script += "wait 230\nkey 4\nwait 90\nkey 5\nwait 100\nkey Right\nwait 40\nshot s" +
                  std::to_string(i) + ".png\n";
    const testing::ProgramRun run =
        run_script(played, script, {"--computer", "bryx", "--computer-seed", "9", "--record", "game.txt"});
    ASSERT_EQ(run.exit_status, 0) << testing::describe(run);
    const std::string recording = read_text(played / "game.txt");
    // The script types neither Left nor z, so finding both shows that the recording is more than a
    // copy of the script.
    EXPECT_NE(recording.find("key Left\n"), std::string::npos);
    EXPECT_NE(recording.find("key z\n"), std::string::npos);
    // The recording is itself a script and is run without any computer option. Its shots are
    // replayed with it, which is what the comparison below relies on.
    const testing::ProgramRun again = run_script(replayed, recording);
    ASSERT_EQ(again.exit_status, 0) << testing::describe(again);
    for (int i = 0; i < 40; ++i) {
        const std::string name = "s" + std::to_string(i) + ".png";
        EXPECT_EQ(read_text(played / name), read_text(replayed / name)) << name;
    }
}

// What the computer pressed in a minute and a half of the demo at each level, pinned
// by a digest of the recording: a change that makes it press another key,
// or a key at another time, fails here. Its judgement may get cheaper;
// what it presses stays.
TEST(ComputerGame, the_demo_presses_the_pinned_keys_of_its_seed) {
    struct Pinned {
        const char* level;
        std::uint64_t digest;
    };
    constexpr Pinned pinned[] = {
        {"easy", 0xd2bc96669d1729cd}, {"normal", 0xf445c1d9168a4650}, {"hard", 0xecd3704ad2141f11}};
    for (const Pinned& pin : pinned) {
        TempFolder folder;
        // The script only waits: with both seats taken the computer clicks New Game itself.
        const testing::ProgramRun run = run_script(folder, "wait 90000\n",
                                                   {"--computer", "both", "--computer-level", pin.level,
                                                    "--computer-seed", "4", "--record", "demo.txt"});
        ASSERT_EQ(run.exit_status, 0) << testing::describe(run);
        const std::string recording = read_text(folder / "demo.txt");
        std::uint64_t digest = 0xcbf29ce484222325ull;  // FNV-1a
        // The cast matters for bytes above 0x7F, which a signed char would extend with ones and so
        // change the digest on some hosts.
        for (const char c : recording) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        // On a failure the new digest is shown in hexadecimal together with the whole recording,
        // so the changed keys can be looked up.
        EXPECT_EQ(digest, pin.digest) << pin.level << std::hex << ": digest 0x" << digest << "\n"
                                      << recording;
    }
}

TEST(ComputerGame, the_demo_plays_a_duel_to_its_end_and_starts_the_next) {
    TempFolder folder;
    // Ten minutes, long enough for hard against hard to finish a duel and begin another.
    const testing::ProgramRun run = run_script(
        folder, "wait 600000\n", {"--computer", "both", "--computer-level", "hard", "--record", "demo.txt"});
    ASSERT_EQ(run.exit_status, 0) << testing::describe(run);
    const std::string recording = read_text(folder / "demo.txt");
    std::size_t clicks = 0, answers = 0;
    // Matches the press of the button and not its release, so a click counts once. Searching on
    // from at + 1 finds the next one.
    for (std::size_t at = recording.find("mouse 320 91 1\n"); at != std::string::npos;
         at = recording.find("mouse 320 91 1\n", at + 1))
        ++clicks;
    // The answer is two keys in a row, y and then Enter, so a y by itself isn't counted.
    for (std::size_t at = recording.find("key y\nkey Enter\n"); at != std::string::npos;
         at = recording.find("key y\nkey Enter\n", at + 1))
        ++answers;
    // Each game begins with a click and ends with a yes; the run may stop
    // between the two.
    EXPECT_GE(answers, 1u);
    // A second click shows that the demo went on after the first yes.
    EXPECT_GE(clicks, 2u);
    EXPECT_TRUE(clicks == answers || clicks == answers + 1) << clicks << " clicks, " << answers << " answers";
}

}  // namespace
}  // namespace vornlisk
