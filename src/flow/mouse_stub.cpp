/*
 * Rebuilds the 64-byte mouse block from integers in stream order, so the data stream must be
 * positioned beforehand.
 */
#include "flow/mouse_stub.h"

#include <array>
#include <cstdint>

#include "data/records.h"
#include "platform/mouse.h"

namespace vornlisk {

void load_mouse_stub() {
    std::array<std::uint8_t, 64> bytes{};
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(data_items.take_integer() & 0xFF);
    load_mouse_block(bytes);
}

}  // namespace vornlisk
