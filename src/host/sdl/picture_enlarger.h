#pragma once

#include <cstdint>
#include <vector>

#include "host/common/argb_frame.h"
#include "host/common/picture_layout.h"

namespace vornlisk {

// The picture enlarged to its layout's `shown` size by the processor, for a
// window without a graphics card: the same look as the renderer's two steps
// (whole factors by nearest neighbour, then one bilinear step; one nearest
// neighbour step when the layout is not smooth), at a fraction of the cost
// of the graphics library's own software scaling, and row by row, so that a
// change of a few picture rows redraws only the window rows they reach.
class PictureEnlarger {
public:
    // Prepares the taps of every output column and row.
    void set_layout(int picture_width, int picture_height, const PictureLayout& layout);
    bool fits(int picture_width, int picture_height, const PictureLayout& layout) const;

    // Writes rows [first_row, end_row) of the shown area (0 is its top) to
    // out, the shown area's top left pixel; pitch is in pixels. The frame
    // has the size given to set_layout.
    void draw_rows(const ArgbFrame& picture, int first_row, int end_row, std::uint32_t* out, int pitch) const;

    // The shown area's rows [first, end) that picture rows [first, end) reach.
    struct RowSpan {
        int first = 0, end = 0;
    };
    RowSpan rows_reached(int first_picture_row, int end_picture_row) const;

private:
    // One output pixel's two source pixels along an axis, and the second's
    // weight out of 256.
    struct Tap {
        int near = 0, far = 0;
        std::uint32_t far_weight = 0;
    };
    static std::vector<Tap> taps(int source, int prescale, int shown, bool smooth);

    int picture_width_ = 0, picture_height_ = 0;
    PictureLayout layout_;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    mutable std::vector<std::uint32_t> blended_row_;
};

}  // namespace vornlisk
