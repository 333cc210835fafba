#include "platform/keyboard_buffer.h"

namespace vornlisk {

void KeyboardBuffer::press(const KeyPress& key) {
    ++presses_;
    // A modifier alone only ends waits; a full buffer drops the key, as the PC does.
    if (key.modifier_only || count_ == capacity) return;
    keys_[(head_ + count_) % capacity] = key;
    ++count_;
}

std::optional<KeyPress> KeyboardBuffer::take() {
    if (count_ == 0) return std::nullopt;
    const KeyPress key = keys_[head_];
    head_ = (head_ + 1) % capacity;
    --count_;
    return key;
}

void KeyboardBuffer::clear() {
    head_ = 0;
    count_ = 0;
}

}  // namespace vornlisk
