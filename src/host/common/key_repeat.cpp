/*
 * Keeps a list of held keys and computes each one's next repeat from its press time and the
 * repeats already given.
 */
#include "host/common/key_repeat.h"

#include <algorithm>
#include <cmath>

namespace vornlisk {

void KeyRepeater::press(HeldKeyId id, const KeyPress& key, std::int64_t now_ns) {
    // Pressing a held id again replaces its entry, so an id occurs once at most and its delay
    // starts afresh.
    release(id);
    if (timing_.mode == RepeatTiming::Mode::LastKey) held_.clear();
    held_.push_back(Held{id, key, now_ns, 0});
}

void KeyRepeater::release(HeldKeyId id) {
    std::erase_if(held_, [id](const Held& held) { return held.id == id; });
}

bool KeyRepeater::holds(HeldKeyId id) const {
    return std::any_of(held_.begin(), held_.end(), [id](const Held& held) { return held.id == id; });
}

// Each repeat's time is counted from the press, so that the spacing does
// not drift by the rounding of one interval.
std::int64_t KeyRepeater::due_ns(const Held& held) const {
    const double interval_ns = 1e9 / timing_.rate_per_second;
    // With the default timing, repeat 0 falls 500 ms after the press and repeat 1 at about 591.7
    // ms.
    return held.pressed_ns + timing_.delay_ns +
           static_cast<std::int64_t>(std::llround(static_cast<double>(held.repeats) * interval_ns));
}

std::vector<KeyPress> KeyRepeater::take_due(std::int64_t now_ns) {
    std::vector<KeyPress> due;
    for (;;) {
        Held* next = nullptr;
        for (Held& held : held_)
            if (due_ns(held) <= now_ns && (next == nullptr || due_ns(held) < due_ns(*next))) next = &held;
        if (next == nullptr) return due;
        due.push_back(next->key);
        // Counting the repeat moves the key's due time on, which lets the loop end.
        ++next->repeats;
    }
}

}  // namespace vornlisk
