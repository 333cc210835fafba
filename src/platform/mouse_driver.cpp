/*
 * Runs code of the game's block in the x86 interpreter, either from an entry offset or at the
 * registered handler when the host reports a mouse event. Both ways pass a MouseInterrupt built on
 * this driver, which as a friend can reach its private state. The handler address and event mask
 * are only read here.
 */
#include "platform/mouse_driver.h"

#include "platform/mouse_interrupt.h"
#include "platform/x86_interpreter.h"

namespace vornlisk {

namespace {

// Bits of the driver's event mask and condition word.
constexpr std::uint16_t moved = 1 << 0;
constexpr std::uint16_t left_pressed = 1 << 1;
constexpr std::uint16_t left_released = 1 << 2;
constexpr std::uint16_t right_pressed = 1 << 3;
constexpr std::uint16_t right_released = 1 << 4;
constexpr std::uint16_t middle_pressed = 1 << 5;
constexpr std::uint16_t middle_released = 1 << 6;

struct ButtonEvents {
    int button_bit;
    std::uint16_t pressed, released;
};
constexpr ButtonEvents button_events[] = {
    {1 << 0, left_pressed, left_released},
    {1 << 1, right_pressed, right_released},
    {1 << 2, middle_pressed, middle_released},
};

// Works out one condition word for the whole change: buttons going from 1 to 2 give left_released
// and right_pressed, 4 | 8 = 12.
std::uint16_t event_conditions(bool position_changed, int buttons_before, int buttons_now) {
    std::uint16_t conditions = position_changed ? moved : 0;
    for (const ButtonEvents& button : button_events) {
        const bool was_down = buttons_before & button.button_bit, is_down = buttons_now & button.button_bit;
        if (is_down && !was_down) conditions |= button.pressed;
        if (was_down && !is_down) conditions |= button.released;
    }
    return conditions;
}

}  // namespace

void MouseDriver::host_event(int x, int y, int buttons) {
    // The conditions must be taken before the fields are overwritten. The new state is stored even
    // when no handler runs, so the next event is compared with the latest position and buttons.
    const std::uint16_t conditions = event_conditions(x != x_ || y != y_, buttons_, buttons);
    x_ = x;
    y_ = y;
    buttons_ = buttons;
    if (!present || !handler_registered_ || (conditions & event_mask_) == 0) return;
    // The driver far-calls the handler with the condition word in AX.
    CpuRegisters registers;
    registers.ax = conditions;
    registers.bx = static_cast<std::uint16_t>(buttons);
    registers.cx = static_cast<std::uint16_t>(x);
    registers.dx = static_cast<std::uint16_t>(y);
    registers.cs = handler_segment_;
    registers.ip = handler_offset_;
    run_far_routine({block_segment, block}, registers, MouseInterrupt(*this));
}

void MouseDriver::run_block(std::uint16_t entry_offset) {
    CpuRegisters registers;
    registers.cs = block_segment;
    registers.ip = entry_offset;
    run_far_routine({block_segment, block}, registers, MouseInterrupt(*this));
}

}  // namespace vornlisk
