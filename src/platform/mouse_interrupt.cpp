/*
 * Answers the mouse calls by changing the MouseDriver it holds by reference. AX selects the
 * function, and only a reset writes registers back.
 */
#include "platform/mouse_interrupt.h"

#include <algorithm>

namespace vornlisk {

namespace {

constexpr std::uint16_t reset_and_status = 0x0000;
constexpr std::uint16_t show_pointer = 0x0001;
constexpr std::uint16_t hide_pointer = 0x0002;
constexpr std::uint16_t set_event_handler = 0x000C;

constexpr std::uint16_t driver_present = 0xFFFF;
constexpr std::uint16_t button_count = 2;
constexpr int hidden_after_reset = -1;
// The driver keeps its counter in a word; hides beyond that change nothing.
constexpr int most_hidden = -32768;

}  // namespace

void MouseInterrupt::operator()(CpuRegisters& registers) const {
    if (!driver_.present) return;
    switch (registers.ax) {
        case reset_and_status:
            registers.ax = driver_present;
            registers.bx = button_count;
            driver_.visibility_ = hidden_after_reset;
            // The old handler segment and offset stay stored; this flag alone marks them as no
            // longer registered.
            driver_.handler_registered_ = false;
            driver_.event_mask_ = 0;
            break;
        case show_pointer:
            // Shows do not pile up beyond 0, so a single hide after them gives -1. Hides do add
            // up: two from 0 give -2, and two shows are needed to return to 0.
            driver_.visibility_ = std::min(driver_.visibility_ + 1, 0);
            break;
        case hide_pointer:
            driver_.visibility_ = std::max(driver_.visibility_ - 1, most_hidden);
            break;
        case set_event_handler:
            driver_.handler_registered_ = true;
            driver_.handler_segment_ = registers.es;
            driver_.handler_offset_ = registers.dx;
            driver_.event_mask_ = registers.cx;
            break;
        default:
            break;  // functions the game never calls are ignored, as by a driver
    }
}

}  // namespace vornlisk
