#pragma once

#include <cstdint>
#include <vector>

#include "platform/keyboard_buffer.h"

namespace vornlisk {

// How held keys repeat. The PC keyboard's own timing at power-on: the first
// repeat 500 ms after the press, then 10.9 a second.
struct RepeatTiming {
    enum class Mode { EachKey, LastKey };
    // EachKey: every held key repeats on its own, so two players holding
    // keys both go on. LastKey: only the key pressed last repeats, as on the
    // PC; its release ends the repeats even when other keys are still held.
    Mode mode = Mode::EachKey;
    std::int64_t delay_ns = 500'000'000;
    double rate_per_second = 10.9;
};

// Something held down that repeats a key: a keyboard key, or a gamepad's
// button or direction, each with a number of its own.
using HeldKeyId = std::uint32_t;

// The repeats of held keys in virtual time. The press itself is delivered by
// the caller; this gives the repeats that are due, in the order they fall.
class KeyRepeater {
public:
    explicit KeyRepeater(const RepeatTiming& timing = {}) : timing_(timing) {}

    void press(HeldKeyId id, const KeyPress& key, std::int64_t now_ns);
    // A release ends that key's repeats at once.
    void release(HeldKeyId id);
    // Every held key is let go (focus lost, a new screen mode): none repeats
    // until it is pressed anew, and its release is no longer needed.
    void release_all() { held_.clear(); }
    bool holds(HeldKeyId id) const;
    bool holds_any() const { return !held_.empty(); }

    // The repeats due up to now, oldest first; keys due at the same time go
    // in the order they were pressed.
    std::vector<KeyPress> take_due(std::int64_t now_ns);

private:
    struct Held {
        HeldKeyId id;
        KeyPress key;
        std::int64_t pressed_ns;
        std::int64_t repeats;  // delivered so far
    };
    std::int64_t due_ns(const Held& held) const;

    RepeatTiming timing_;
    std::vector<Held> held_;  // in the order pressed
};

}  // namespace vornlisk
