#pragma once

#include "platform/mouse_driver.h"
#include "platform/x86_interpreter.h"

namespace vornlisk {

// Interrupt 0x33 as the DOS mouse driver answers it: function 0 (reset and
// status), 1 (show pointer), 2 (hide pointer) and 0x0C (set event handler).
// Without a driver nothing answers and the registers stay as they are.
class MouseInterrupt {
public:
    explicit MouseInterrupt(MouseDriver& driver) : driver_(driver) {}
    void operator()(CpuRegisters& registers) const;

private:
    MouseDriver& driver_;
};

}  // namespace vornlisk
