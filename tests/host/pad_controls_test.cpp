/*
 * These tests feed button and axis events into a PadControls and check the keys it pushes to a
 * PendingInputs queue, the mouse buttons it reports and where it moves the pointer. After the
 * button or axis value, an event carries whether the game is in the duel and whether it is paused,
 * and the same button gives different results depending on both. PadControls remembers what is
 * held between calls, so the order of events within a test matters. Reading the queue through
 * pushed() also empties it, so each check sees only what was pushed since the one before.
 */
#include "host/common/pad_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornlisk {
namespace {

using Kind = PendingInput::Kind;

// What the pads pushed, one word each: the key (its character, or "s" and
// its scan code), "+" when it is held, "r" for a release.
std::vector<std::string> pushed(PendingInputs& pending) {
    std::vector<std::string> words;
    // take_due() hands over one batch at a time and may leave later input queued, so it is called
    // until a batch comes back empty. Stopping after the first batch could miss keys.
    for (std::vector<PendingInput> batch = pending.take_due(); !batch.empty(); batch = pending.take_due())
        for (const PendingInput& input : batch) {
            // A release adds no key name, so the expected words show how many releases came and in
            // what order, but not which key each one let go. Kinds other than Release and Key add
            // no word at all.
            if (input.kind == Kind::Release) {
                words.push_back("r");
            } else if (input.kind == Kind::Key) {
                // A character of zero marks a key known only by its scan code, so scan code 75
                // becomes "s75" while the character 'a' becomes "a".
                std::string word = input.key.character != 0
                                       ? std::string(1, static_cast<char>(input.key.character))
                                       : "s" + std::to_string(input.key.scan_code);
                if (input.held) word += "+";
                words.push_back(word);
            }
        }
    return words;
}

const std::string enter(1, '\r');

TEST(PadControls, each_button_in_and_out_of_the_duel_for_each_pad_s_mage) {
    struct Case {
        const char* what;
        int pad;
        PadButton button;
        bool in_duel;
        // A held key gives two words, the press with "+" and then "r". A key that is only tapped
        // gives one word on the way down and nothing on the way up, as with Enter.
        std::vector<std::string> down_and_up;
    };
    const std::vector<Case> cases{
        {"the first pad's left is KALDREN's", 0, PadButton::Left, true, {"s75+", "r"}},
        {"the second pad's left is BRYX's", 1, PadButton::Left, true, {"4+", "r"}},
        {"south casts", 1, PadButton::South, true, {"5+", "r"}},
        {"west selects", 0, PadButton::West, true, {"a+", "r"}},
        {"east does nothing in the duel", 0, PadButton::East, true, {}},
        {"south outside the duel is Enter", 0, PadButton::South, false, {enter}},
        {"east outside the duel is n and Enter", 1, PadButton::East, false, {"n", enter}},
        {"any other button is Space", 0, PadButton::Other, false, {" "}},
        {"the d-pad outside the duel presses no key", 0, PadButton::Up, false, {}},
    };
    for (const Case& c : cases) {
        // Controls and queue are made anew for each case, so a key left held by one row cannot
        // change the result of the next.
        PadControls pads(Duellist::Kaldren, Duellist::Bryx);
        PendingInputs pending;
        pads.button(c.pad, c.button, true, c.in_duel, false, pending);
        pads.button(c.pad, c.button, false, c.in_duel, false, pending);
        EXPECT_EQ(pushed(pending), c.down_and_up) << c.what;
    }
}

TEST(PadControls, both_pads_steer_one_mage_when_told_and_a_pad_out_of_range_does_nothing) {
    PadControls pads(Duellist::Kaldren, Duellist::Bryx);
    // Pad 0 started with Kaldren, so its "8+" below shows that the new assignment took effect.
    // Each pad keeps its own hold, which is why the same key is expected twice.
    pads.set_mages(Duellist::Bryx, Duellist::Bryx);
    PendingInputs pending;
    pads.button(0, PadButton::Up, true, true, false, pending);
    pads.button(1, PadButton::Up, true, true, false, pending);
    // Only pads 0 and 1 are in range here. The indices 2, -1 and 7 must be ignored for buttons and
    // axes alike, adding nothing to the two words expected.
    pads.button(2, PadButton::Up, true, true, false, pending);
    pads.button(-1, PadButton::South, true, false, false, pending);
    pads.axis(7, PadAxis::LeftX, -PadControls::stick_full, true, false, pending);
    EXPECT_EQ(pushed(pending), (std::vector<std::string>{"8+", "8+"}));
}

TEST(PadControls, the_stick_holds_a_direction_beyond_half_way_and_the_d_pad_with_it_releases_once) {
    PadControls pads(Duellist::Kaldren, Duellist::Bryx);
    PendingInputs pending;
    pads.axis(0, PadAxis::LeftX, -15000, true, false, pending);  // not yet half way
    EXPECT_EQ(pushed(pending), std::vector<std::string>{});
    pads.axis(0, PadAxis::LeftX, -20000, true, false, pending);
    pads.button(0, PadButton::Left, true, true, false, pending);  // already held by the stick
    // Left is now held from two sources, stick and d-pad. Centring the stick removes one of them,
    // so no release may be pushed until the d-pad button goes up as well.
    pads.axis(0, PadAxis::LeftX, 0, true, false, pending);        // the d-pad still holds it
    EXPECT_EQ(pushed(pending), std::vector<std::string>{"s75+"});
    pads.button(0, PadButton::Left, false, true, false, pending);
    EXPECT_EQ(pushed(pending), std::vector<std::string>{"r"});
}

TEST(PadControls, paused_presses_nothing_but_lets_go_and_a_pad_pulled_out_lets_go_of_all) {
    PadControls pads(Duellist::Kaldren, Duellist::Bryx);
    PendingInputs pending;
    pads.button(0, PadButton::Right, true, true, true, pending);
    pads.button(0, PadButton::South, true, false, true, pending);
    pads.button(0, PadButton::Right, false, true, true, pending);  // it held nothing to let go
    EXPECT_EQ(pushed(pending), std::vector<std::string>{});
    pads.button(0, PadButton::Right, true, true, false, pending);
    pads.button(0, PadButton::West, true, true, false, pending);
    // The release arrives while paused and must still go through, or the key pressed before the
    // pause would stay down.
    pads.button(0, PadButton::West, false, true, true, pending);
    EXPECT_EQ(pushed(pending), (std::vector<std::string>{"s77+", "a+", "r"}));
    // West has already been released, so only the held Right is left to let go and exactly one "r"
    // follows.
    pads.let_go(0, pending);
    EXPECT_EQ(pushed(pending), std::vector<std::string>{"r"});
    pads.button(0, PadButton::Right, false, true, false, pending);  // released with the pad
    EXPECT_EQ(pushed(pending), std::vector<std::string>{});
}

TEST(PadControls, south_outside_the_duel_holds_the_left_button_and_the_stick_moves_the_pointer) {
    PadControls pads(Duellist::Kaldren, Duellist::Bryx);
    PendingInputs pending;
    pads.button(1, PadButton::South, true, false, false, pending);
    // Bit 0 stands for the left button, so the value is 1 while South is down outside the duel and
    // 0 once it is up. The same press also pushes Enter, which the last check of this test
    // collects.
    EXPECT_EQ(pads.mouse_buttons(), 1);
    pads.button(1, PadButton::South, false, false, false, pending);
    EXPECT_EQ(pads.mouse_buttons(), 0);

    constexpr std::int64_t quarter_second = 250'000'000;
    // With the stick at rest there is no movement, and the result is nullopt rather than the
    // unchanged point.
    EXPECT_EQ(pads.move_pointer(100, 100, quarter_second, 640, 350), std::nullopt);
    pads.axis(0, PadAxis::LeftX, PadControls::stick_full, false, false, pending);
    // Full deflection moves 100 pixels in a quarter of a second, or 400 a second, on a picture 640
    // wide.
    EXPECT_EQ(pads.move_pointer(100, 100, quarter_second, 640, 350), (PicturePoint{200, 100}));
    // 600 + 100 would be 700, so x stops at 639, the last column.
    EXPECT_EQ(pads.move_pointer(600, 100, quarter_second, 640, 350), (PicturePoint{639, 100}));
    pads.button(0, PadButton::Up, true, false, false, pending);
    // The stick is still fully right, so x again gains 100, while y stays on row 0 although up is
    // pressed.
    EXPECT_EQ(pads.move_pointer(100, 0, quarter_second, 640, 350), (PicturePoint{200, 0}));
    EXPECT_EQ(pushed(pending), std::vector<std::string>{enter});
}

}  // namespace
}  // namespace vornlisk
