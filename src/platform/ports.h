#pragma once

#include <cstdint>

namespace vornlisk {

// Byte output to an I/O port: the colour registers (0x3C7 to 0x3C9) and the
// OPL2 synthesiser (0x228 index, 0x229 data). Other ports are not wired.
void port_out(std::uint16_t port, std::uint8_t value);

}  // namespace vornlisk
