/*
 * Enlarges an ARGB picture row by row from tables worked out once per layout. set_layout turns the
 * layout into one tap for each shown column and row; draw_rows then only looks pixels up and mixes
 * them, first between two picture rows, then along the result. rows_reached reads the same row
 * taps the other way round, from picture rows to shown rows. set_layout has to come first, and the
 * frame must have the size given there, since the taps index straight into its pixels.
 */
#include "host/sdl/picture_enlarger.h"

#include <algorithm>

namespace vornlisk {

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

// a and b mixed, b weighing weight/256: red and blue, then alpha and green,
// each pair in one multiply with room between the channels.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    // The two weights add up to 256, so mixing a colour with itself gives the same colour back.
    const std::uint32_t keep = 256 - weight;
    // The 0x80 in each channel rounds to nearest. A channel reaches at most 255 * 256 + 128 =
    // 65408, which fits in 16 bits, so blue never carries into red.
    const std::uint32_t red_blue =
        (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t green =
        ((((a >> 8) & 0x000000FFu) * keep + ((b >> 8) & 0x000000FFu) * weight + 0x80u) >> 8) & 0xFFu;
    return opaque | red_blue | (green << 8);
}

}  // namespace

std::vector<PictureEnlarger::Tap> PictureEnlarger::taps(int source, int prescale, int shown, bool smooth) {
    std::vector<Tap> result(static_cast<std::size_t>(std::max(shown, 0)));
    if (source <= 0 || shown <= 0) return result;
    const std::int64_t enlarged = std::int64_t{source} * prescale;
    for (int d = 0; d < shown; ++d) {
        Tap& tap = result[static_cast<std::size_t>(d)];
        if (!smooth) {
            // The pixel whose span holds the output pixel's centre, stepped
            // in 16.16 fixed point.
            const std::int64_t step = (std::int64_t{source} << 16) / shown;
            tap.near = static_cast<int>(std::min<std::int64_t>((step / 2 + d * step) >> 16, source - 1));
            tap.far = tap.near;
            continue;
        }
        // The output pixel's centre in the crisply enlarged picture, in
        // 1/256 of its pixels, less half a pixel: the bilinear step's sample.
        const std::int64_t step = (enlarged << 16) / shown;
        std::int64_t sample = (step / 2 + d * step - 0x8000) >> 8;
        // The outermost centres can fall outside the picture: 2 pixels at prescale 2 shown as 6
        // give -43 for the first, which becomes 0.
        sample = std::clamp<std::int64_t>(sample, 0, (enlarged - 1) * 256);
        const std::int64_t first = sample / 256;
        const std::int64_t second = std::min(first + 1, enlarged - 1);
        // In that example the third output pixel has sample 298: enlarged pixels 1 and 2, so
        // picture pixels 0 and 1, the second weighing 298 % 256 = 42.
        tap.near = static_cast<int>(first / prescale);
        tap.far = static_cast<int>(second / prescale);
        // Two samples of one picture pixel blend to that pixel.
        tap.far_weight = tap.near == tap.far ? 0 : static_cast<std::uint32_t>(sample % 256);
    }
    return result;
}

void PictureEnlarger::set_layout(int picture_width, int picture_height, const PictureLayout& layout) {
    picture_width_ = picture_width;
    picture_height_ = picture_height;
    layout_ = layout;
    columns_ = taps(picture_width, layout.prescale_x, layout.shown.w, layout.smooth);
    rows_ = taps(picture_height, layout.prescale_y, layout.shown.h, layout.smooth);
    // Holds one picture row, not a shown one: rows are mixed before they are widened.
    blended_row_.assign(static_cast<std::size_t>(std::max(picture_width, 0)), 0);
}

bool PictureEnlarger::fits(int picture_width, int picture_height, const PictureLayout& layout) const {
    return picture_width == picture_width_ && picture_height == picture_height_ &&
           layout.shown == layout_.shown && layout.prescale_x == layout_.prescale_x &&
           layout.prescale_y == layout_.prescale_y && layout.smooth == layout_.smooth;
}

void PictureEnlarger::draw_rows(const ArgbFrame& picture, int first_row, int end_row, std::uint32_t* out,
                                int pitch) const {
    const auto width = static_cast<std::size_t>(picture_width_);
    first_row = std::max(first_row, 0);
    end_row = std::min(end_row, static_cast<int>(rows_.size()));
    for (int row = first_row; row < end_row; ++row) {
        const Tap& vertical = rows_[static_cast<std::size_t>(row)];
        const std::uint32_t* near = picture.pixels.data() + static_cast<std::size_t>(vertical.near) * width;
        const std::uint32_t* source = near;
        // With no weight on the far row the picture's own row is read in place. Otherwise the
        // shared blended_row_ is overwritten, so two calls on one object must not overlap, const
        // or not.
        if (vertical.far_weight != 0) {
            const std::uint32_t* far = picture.pixels.data() + static_cast<std::size_t>(vertical.far) * width;
            for (std::size_t x = 0; x < width; ++x)
                blended_row_[x] = mix(near[x], far[x], vertical.far_weight);
            source = blended_row_.data();
        }
        // out is the top of the shown area whatever first_row is, so the offset counts from row 0.
        std::uint32_t* line = out + static_cast<std::ptrdiff_t>(row) * pitch;
        for (std::size_t x = 0; x < columns_.size(); ++x) {
            const Tap& horizontal = columns_[x];
            line[x] = horizontal.far_weight == 0
                          ? opaque | source[horizontal.near]
                          : mix(source[horizontal.near], source[horizontal.far], horizontal.far_weight);
        }
    }
}

// Closes in from both ends, which works because the taps only rise down the picture. With 200 rows
// shown crisply as 400, picture rows [10, 12) give [20, 24); if nothing is reached, first and end
// meet and the span is empty.
PictureEnlarger::RowSpan PictureEnlarger::rows_reached(int first_picture_row, int end_picture_row) const {
    const auto reaches = [&](const Tap& tap) {
        const auto inside = [&](int row) { return row >= first_picture_row && row < end_picture_row; };
        return inside(tap.near) || (tap.far_weight != 0 && inside(tap.far));
    };
    RowSpan span;
    const int rows = static_cast<int>(rows_.size());
    while (span.first < rows && !reaches(rows_[static_cast<std::size_t>(span.first)])) ++span.first;
    span.end = rows;
    while (span.end > span.first && !reaches(rows_[static_cast<std::size_t>(span.end - 1)])) --span.end;
    return span;
}

}  // namespace vornlisk
