#pragma once

namespace vornlisk {

// Takes the next 64 items of the data-item stream and loads their low bytes
// as the mouse block; its state words start at 0 again.
void load_mouse_stub();

}  // namespace vornlisk
