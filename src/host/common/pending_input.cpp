/*
 * Queues input in order of arrival and hands it out in batches, from the front up to a button
 * change, or by kind when just shots and quits may act.
 */
#include "host/common/pending_input.h"

#include <cstddef>

namespace vornlisk {

void PendingInputs::push_kind(PendingInput::Kind kind) {
    PendingInput input;
    input.kind = kind;
    inputs_.push_back(input);
}

void PendingInputs::push_key(const KeyPress& key, std::optional<HeldKeyId> held) {
    PendingInput input;
    input.key = key;
    input.held = held;
    inputs_.push_back(input);
}

void PendingInputs::push_release(HeldKeyId held) {
    PendingInput input;
    input.kind = PendingInput::Kind::Release;
    input.held = held;
    inputs_.push_back(input);
}

void PendingInputs::push_mouse(int x, int y, int buttons) {
    // Just the newest event is looked at, so a key pushed between two moves keeps both and the
    // order stays true.
    if (!inputs_.empty() && inputs_.back().kind == PendingInput::Kind::Mouse &&
        inputs_.back().buttons == buttons)
        inputs_.pop_back();
    PendingInput input;
    input.kind = PendingInput::Kind::Mouse;
    input.x = x;
    input.y = y;
    input.buttons = buttons;
    inputs_.push_back(input);
}

// With no button delivered yet, a queue of move (0), press (1), release (0) gives the move and the
// press in the first call and the release in the second. delivered_buttons_ carries the last word
// over between calls.
std::vector<PendingInput> PendingInputs::take_due() {
    std::size_t due = 0;
    while (due < inputs_.size()) {
        const PendingInput& input = inputs_[due++];
        if (input.kind == PendingInput::Kind::Mouse && input.buttons != delivered_buttons_) {
            delivered_buttons_ = input.buttons;
            break;
        }
    }
    std::vector<PendingInput> taken(inputs_.begin(), inputs_.begin() + static_cast<std::ptrdiff_t>(due));
    inputs_.erase(inputs_.begin(), inputs_.begin() + static_cast<std::ptrdiff_t>(due));
    return taken;
}

std::vector<PendingInput> PendingInputs::take_shots_and_quit() {
    std::vector<PendingInput> taken;
    std::vector<PendingInput> kept;
    for (const PendingInput& input : inputs_)
        (input.kind == PendingInput::Kind::Shot || input.kind == PendingInput::Kind::Quit ? taken : kept)
            .push_back(input);
    inputs_ = std::move(kept);
    return taken;
}

}  // namespace vornlisk
