#pragma once

#include "data/records.h"

namespace vornlisk::testing {

// Puts the data-item stream's reading position on the tune's row count, as
// the screen cycle leaves it after loading the mouse block.
inline void move_to_title_tune() {
    constexpr int mouse_block_items = 64;
    data_items.rewind();
    for (int i = 0; i < mouse_block_items; ++i) data_items.take_integer();
}

}  // namespace vornlisk::testing
