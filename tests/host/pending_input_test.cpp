/*
 * These tests push keys, mouse states and requests into a PendingInputs and check how take_due()
 * divides them into batches. Order is kept throughout, neighbouring mouse moves with the same
 * buttons shrink to the last one, and a second button change waits for a later batch. The helper
 * batches() drains the queue and writes each batch as one string, so the expected vectors show
 * both the contents and the borders between deliveries.
 */
#include "host/common/pending_input.h"

#include <gtest/gtest.h>

namespace vornlisk {
namespace {

using Kind = PendingInput::Kind;

KeyPress key(char c) { return KeyPress{static_cast<std::uint8_t>(c), 0, false}; }

// Each batch as a short text: k<char>, m<x>,<y>/<buttons>, shot, quit.
std::vector<std::string> batches(PendingInputs& inputs) {
    std::vector<std::string> out;
    for (std::vector<PendingInput> batch = inputs.take_due(); !batch.empty(); batch = inputs.take_due()) {
        std::string text;
        for (const PendingInput& input : batch) {
            if (!text.empty()) text += ' ';
            switch (input.kind) {
                case Kind::Key:
                    text += "k" + std::string(1, static_cast<char>(input.key.character));
                    break;
                case Kind::Mouse:
                    text += "m" + std::to_string(input.x) + "," + std::to_string(input.y) + "/" +
                            std::to_string(input.buttons);
                    break;
                case Kind::Release:
                    // Dereferencing held relies on a rule of the queue: a Release has to carry the
                    // value of the hold it ends.
                    text += "r" + std::to_string(*input.held);
                    break;
                case Kind::ReleaseAll:
                    text += "release-all";
                    break;
                case Kind::Shot:
                    text += "shot";
                    break;
                case Kind::Quit:
                    text += "quit";
                    break;
            }
        }
        out.push_back(text);
    }
    return out;
}

TEST(WindowPendingInput, keys_and_moves_go_together_in_order) {
    PendingInputs inputs;
    // None of these five inputs is a button change, since the mouse arrives with no buttons down,
    // so nothing forces a second batch.
    inputs.push_key(key('a'));
    inputs.push_mouse(10, 20, 0);
    inputs.push_shot();
    inputs.push_key(key('b'));
    inputs.push_quit();
    EXPECT_EQ(batches(inputs), (std::vector<std::string>{"ka m10,20/0 shot kb quit"}));
}

TEST(WindowPendingInput, moves_without_a_button_change_come_to_the_last_position) {
    PendingInputs inputs;
    inputs.push_mouse(1, 1, 0);
    inputs.push_mouse(2, 2, 0);
    inputs.push_mouse(3, 3, 0);
    // The key separates the moves: 1, 2 and 3 collapse to 3,3, but 4,4 must stay behind the key,
    // otherwise the pointer would be in the wrong place when 'x' is handled.
    inputs.push_key(key('x'));
    inputs.push_mouse(4, 4, 0);
    EXPECT_EQ(batches(inputs), (std::vector<std::string>{"m3,3/0 kx m4,4/0"}));
}

TEST(WindowPendingInput, a_quick_click_is_spread_over_two_deliveries) {
    PendingInputs inputs;
    inputs.push_mouse(300, 90, 0);
    inputs.push_mouse(300, 90, 1);
    // Going 0 to 1 and back to 0 makes two changes. Delivered together, a reader that looks only
    // at the latest state would miss the click, so the release gets its own batch, and the key
    // behind it comes in a third.
    inputs.push_mouse(300, 90, 0);
    inputs.push_key(key('z'));
    EXPECT_EQ(batches(inputs), (std::vector<std::string>{"m300,90/0 m300,90/1", "m300,90/0", "kz"}));
}

TEST(WindowPendingInput, dragging_with_the_button_held_is_one_change) {
    PendingInputs inputs;
    inputs.push_mouse(5, 5, 1);
    inputs.push_mouse(6, 6, 1);
    EXPECT_EQ(batches(inputs), (std::vector<std::string>{"m6,6/1"}));
    // The queue remembers that button 1 was down in the batch already taken, so this move is no
    // change. Going from 1 to 3 is the first change and stays in the batch, and going from 3 to 0
    // is the second and has to wait.
    inputs.push_mouse(7, 7, 1);
    inputs.push_mouse(8, 8, 3);  // the right button joins
    inputs.push_mouse(8, 8, 0);
    EXPECT_EQ(batches(inputs), (std::vector<std::string>{"m7,7/1 m8,8/3", "m8,8/0"}));
}

}  // namespace
}  // namespace vornlisk
