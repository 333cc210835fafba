// Interim: the interrupt 0x33 stand-in and the block's interpreter replace this.
#include "platform/mouse.h"
#include "platform/mouse_driver.h"

namespace vornlisk {

void MouseDriver::host_event(int x, int y, int buttons) {
    x_ = x;
    y_ = y;
    buttons_ = buttons;
}
void MouseDriver::run_block(std::uint16_t) {}

}  // namespace vornlisk
