#include "platform/display.h"
#include "platform/display_access.h"

namespace vornlisk {

void colour_register_out(std::uint16_t port, std::uint8_t value) {
    DisplayState& state = screen::display();
    switch (port) {
        case 0x3C8:
            state.dac_write_index = value;
            state.dac_component = 0;
            break;
        case 0x3C9: {
            // Red, green, blue in turn, then on to the next entry; the DAC keeps
            // 6 bits per component.
            Rgb& entry = state.palette[state.dac_write_index];
            std::uint8_t& component = state.dac_component == 0   ? entry.r
                                      : state.dac_component == 1 ? entry.g
                                                                 : entry.b;
            component = value & 0x3F;
            if (++state.dac_component == 3) {
                state.dac_component = 0;
                ++state.dac_write_index;
            }
            ++state.generation;
            break;
        }
        default:
            // 0x3C7 selects an entry to read back, which the game never does.
            break;
    }
}

}  // namespace vornlisk
