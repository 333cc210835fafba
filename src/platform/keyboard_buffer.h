#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vornlisk {

// One key as the host delivers it. A key with a character has character
// 1 to 255; an extended key (arrows, function keys, ...) has character 0 and
// its scan code. A modifier pressed alone (Shift, Ctrl, Alt) puts nothing in
// the buffer but still counts as a press that ends a wait. Ctrl+C is the
// character 3; Ctrl+Break is character 0 with scan code 0.
struct KeyPress {
    std::uint8_t character = 0;
    std::uint8_t scan_code = 0;
    bool modifier_only = false;
};

// Scan codes of the extended keys the game knows.
namespace scan {
constexpr std::uint8_t up = 72, down = 80, left = 75, right = 77;
constexpr std::uint8_t home = 71, end = 79, insert = 82, del = 83;
constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
constexpr std::uint8_t ctrl_break = 0;
}  // namespace scan

// The PC's keyboard buffer: 15 keys; a key that does not fit is dropped.
class KeyboardBuffer {
public:
    static constexpr std::size_t capacity = 15;

    void press(const KeyPress& key);
    std::optional<KeyPress> take();
    void clear();
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // Every press so far, modifiers and dropped keys included: a wait ends
    // when this moves.
    std::uint64_t presses() const { return presses_; }

private:
    std::array<KeyPress, capacity> keys_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::uint64_t presses_ = 0;
};

}  // namespace vornlisk
