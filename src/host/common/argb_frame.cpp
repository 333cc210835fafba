#include "host/common/argb_frame.h"

#include <array>
#include <string_view>

namespace vornlisk {

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;
constexpr std::uint32_t pointer_outline = opaque;
constexpr std::uint32_t pointer_fill = 0xFFFFFFFFu;

// The arrow: X outline, o fill, . left as it is.
constexpr std::array<std::string_view, 17> pointer_rows = {
    "X..........", "XX.........", "XoX........", "XooX.......", "XoooX......", "XooooX.....",
    "XoooooX....", "XooooooX...", "XoooooooX..", "XooooooooX.", "XoooooXXXXX", "XooXooX....",
    "XoX.XooX...", "XX..XooX...", "X....XooX..", ".....XooX..", "......XX...",
};

std::uint32_t argb_of(const Rgb& colour) {
    return opaque | std::uint32_t{to_8_bit(colour.r)} << 16 | std::uint32_t{to_8_bit(colour.g)} << 8 |
           to_8_bit(colour.b);
}

}  // namespace

void convert_to_argb(const IndexedFrame& frame, ArgbFrame& out) {
    std::array<std::uint32_t, 256> colours{};
    colours.fill(opaque);
    for (std::size_t i = 0; i < frame.palette.size() && i < colours.size(); ++i)
        colours[i] = argb_of(frame.palette[i]);
    out.width = frame.width;
    out.height = frame.height;
    out.pixels.resize(frame.pixels.size());
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) out.pixels[i] = colours[frame.pixels[i]];
}

void draw_mouse_pointer(ArgbFrame& frame, int x, int y) {
    for (int row = 0; row < static_cast<int>(pointer_rows.size()); ++row) {
        const int py = y + row;
        if (py < 0 || py >= frame.height) continue;
        for (int column = 0; column < static_cast<int>(pointer_rows[row].size()); ++column) {
            const int px = x + column;
            const char cell = pointer_rows[row][column];
            if (px < 0 || px >= frame.width || cell == '.') continue;
            frame.pixels[static_cast<std::size_t>(py) * frame.width + px] =
                cell == 'X' ? pointer_outline : pointer_fill;
        }
    }
}

}  // namespace vornlisk
