#pragma once

#include <array>
#include <cstdint>

namespace vornlisk {

// The DOS mouse driver as the machine provides it (interrupt 0x33 functions
// 0, 1, 2 and 0x0C), together with the memory that holds the game's block.
class MouseDriver {
public:
    bool present = true;  // false: function 0 answers that no driver is there

    // The block's paragraph of memory, at offset 0 of this segment.
    static constexpr std::uint16_t block_segment = 0x1000;
    std::array<std::uint8_t, 64> block{};

    // The host's pointer moved or a button changed: far-calls the registered
    // handler with BX = buttons, CX = x, DX = y in the current mode's pixels.
    void host_event(int x, int y, int buttons);

    bool handler_registered() const { return handler_registered_; }
    bool pointer_shown() const { return visibility_ == 0; }
    int pointer_x() const { return x_; }
    int pointer_y() const { return y_; }

    // Runs the block from the given entry offset until its far return.
    void run_block(std::uint16_t entry_offset);

private:
    friend class MouseInterrupt;
    int visibility_ = -1;
    bool handler_registered_ = false;
    std::uint16_t handler_segment_ = 0;
    std::uint16_t handler_offset_ = 0;
    std::uint16_t event_mask_ = 0;
    int x_ = 0, y_ = 0, buttons_ = 0;
};

}  // namespace vornlisk
