/*
 * Sends a port byte to the device behind it; synthesiser writes also take the machine clock's
 * time, which later decides their sample in the audio.
 */
#include "platform/ports.h"

#include "platform/display.h"
#include "platform/machine.h"

namespace vornlisk {

void port_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3C7:
        case 0x3C8:
        case 0x3C9:
            colour_register_out(port, value);
            break;
        case 0x228:
        case 0x229:
            machine().opl.port_out(port, value, machine().clock.now_ns());
            break;
        default:
            break;  // nothing else is wired
    }
}

}  // namespace vornlisk
