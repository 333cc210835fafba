/*
 * Checks that PictureEnlarger, writing straight into pixel memory, gives the same image as the
 * window's SDL drawing. Both start from one pseudo-random frame and one PictureLayout and fill a
 * window-sized Output, and the two are compared pixel by pixel with a small tolerance. A second
 * test compares the enlarger with itself: after some picture rows change, redrawing the span that
 * rows_reached names must equal a full redraw exactly. SDL's software renderer draws onto a
 * surface laid over plain memory, so no window is needed.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl/picture_enlarger.h"
#include "host/sdl/window_view.h"

namespace vornlisk {
namespace {

// A whole window's pixels as ARGB, row after row without padding: pixel (x, y) is at y * width +
// x.
struct Output {
    int width, height;
    std::vector<std::uint32_t> pixels;
};

// A picture whose every pixel differs from its neighbours in every channel,
// so that a tap off by one pixel shows.
ArgbFrame varied_picture(int width, int height) {
    ArgbFrame frame{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
    // A fixed seed, so that frames of one size are equal and a failure comes back on the next run.
    std::uint32_t state = 12345;
    for (std::uint32_t& pixel : frame.pixels) {
        // The generator relies on unsigned arithmetic wrapping at 2^32. Its low bits repeat in
        // short cycles, hence the shift below, which takes the upper 24 bits as the colour.
        state = state * 1103515245u + 12345u;
        pixel = 0xFF000000u | (state >> 8);
    }
    return frame;
}

// The picture drawn as the window's renderer draws it, in SDL's software
// renderer.
Output drawn_by_sdl(const ArgbFrame& frame, const PictureLayout& layout, int width, int height) {
    Output output{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
    // The surface borrows the vector's memory and does not copy it, so the vector must keep its
    // size until the surface is freed. The pitch is in bytes, four to a pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(output.pixels.data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             frame.width, frame.height);
    // The scale mode belongs to the texture that is read from: the picture is sampled without
    // blending, the intermediate texture below with it.
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    SDL_UpdateTexture(picture, nullptr, frame.pixels.data(), frame.width * 4);
    SDL_Texture* enlarged = nullptr;
    if (takes_crisp_step(frame.width, frame.height, layout)) {
        // TARGET access lets the renderer draw into this texture. Its size is the picture's times
        // the prescale factors: 320 by 200 with factors 4 and 5 would need 1280 by 1000.
        enlarged = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     frame.width * layout.prescale_x, frame.height * layout.prescale_y);
        SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
    }
    render_in_layout(renderer, picture, enlarged, layout);
    // SDL may hold drawing commands back in a batch; presenting carries them out, so the pixels
    // are there when output is returned.
    SDL_RenderPresent(renderer);
    // Taken down in reverse order of creation: the textures belong to the renderer, and the
    // renderer draws on the surface.
    if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return output;
}

Output drawn_by_enlarger(const ArgbFrame& frame, const PictureLayout& layout, int width, int height) {
    // Starts as opaque black because draw_rows fills the shown rectangle alone; the bars around it
    // have to match what SDL leaves there.
    Output output{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFF000000u)};
    PictureEnlarger enlarger;
    enlarger.set_layout(frame.width, frame.height, layout);
    // The target is the rectangle's top left pixel, and the stride is the window's width in
    // pixels, not bytes. A rectangle at x 5, y 3 in a window 1000 wide would start at pixel 3005.
    enlarger.draw_rows(frame, 0, layout.shown.h,
                       output.pixels.data() + layout.shown.y * width + layout.shown.x, width);
    return output;
}

// The largest gap among blue, green and red; alpha is left out. 0xFF102030 against 0xFF122030
// gives 2. The casts to int let the subtraction go below zero.
int channel_difference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(
            largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return largest;
}

struct LayoutCase {
    const char* name;
    int picture_width, picture_height, output_width, output_height;
    bool integer_scaling;
};

// The odd windows give scales that are no whole number, such as 1001 over 320, where rounding of
// edges and blending weights shows.
const LayoutCase layout_cases[] = {
    {"duel_in_640x480", 320, 200, 640, 480, false},
    {"duel_in_1280x960", 320, 200, 1280, 960, false},
    {"duel_in_an_odd_window", 320, 200, 1001, 707, false},
    {"duel_in_a_wide_window", 320, 200, 1920, 1080, false},
    {"duel_in_the_smallest_window", 320, 200, 320, 240, false},
    {"menu_in_1280x960", 640, 350, 1280, 960, false},
    {"menu_in_an_odd_window", 640, 350, 900, 1000, false},
    {"duel_crisp_in_1280x960", 320, 200, 1280, 960, true},
    {"menu_crisp_in_an_odd_window", 640, 350, 1111, 805, true},
    {"text_in_1280x960", 720, 400, 1280, 960, false},
};

TEST(PictureEnlarger, draws_what_the_renderer_draws_in_every_layout) {
    for (const LayoutCase& c : layout_cases) {
        const ArgbFrame frame = varied_picture(c.picture_width, c.picture_height);
        const PictureLayout layout = layout_picture(c.output_width, c.output_height, c.picture_width,
                                                    c.picture_height, c.integer_scaling);
        const Output expected = drawn_by_sdl(frame, layout, c.output_width, c.output_height);
        const Output drawn = drawn_by_enlarger(frame, layout, c.output_width, c.output_height);
        // SDL rounds its blends its own way: up to 3 of 255 in a channel is
        // the same look, while a tap one pixel off differs by far more.
        int largest = 0;
        // One past the last index stands for no bad pixel yet. It is replaced as soon as a
        // difference passes 3, so the message below, printed on failure alone, has a real position
        // to turn into x and y.
        std::size_t first_bad = expected.pixels.size();
        for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
            const int difference = channel_difference(expected.pixels[i], drawn.pixels[i]);
            if (difference > 3 && first_bad == expected.pixels.size()) first_bad = i;
            largest = std::max(largest, difference);
        }
        EXPECT_LE(largest, 3) << c.name << ": first at x "
                              << first_bad % static_cast<std::size_t>(c.output_width) << ", y "
                              << first_bad / static_cast<std::size_t>(c.output_width);
    }
}

TEST(PictureEnlarger, redrawing_the_rows_that_changed_rows_reach_gives_the_whole_new_picture) {
    struct Change {
        int first, end;
    };
    // Picture rows, end not included. They take in the top row, the last row of a 200-row picture
    // and that picture as a whole; in the taller pictures the same rows lie inside.
    const Change changes[] = {{0, 1}, {57, 58}, {100, 140}, {199, 200}, {0, 200}};
    for (const LayoutCase& c : layout_cases) {
        const PictureLayout layout = layout_picture(c.output_width, c.output_height, c.picture_width,
                                                    c.picture_height, c.integer_scaling);
        const ArgbFrame before = varied_picture(c.picture_width, c.picture_height);
        PictureEnlarger enlarger;
        enlarger.set_layout(c.picture_width, c.picture_height, layout);
        for (const Change& change : changes) {
            // Keeps the rows inside a picture shorter than the change. The smallest here has 200
            // rows, so no present case is cut.
            const int end = std::min(change.end, c.picture_height);
            ArgbFrame after = before;
            // The XOR turns a colour value v into 255 - v and leaves alpha alone. As 255 is odd,
            // no value maps to itself, so the whole row changes.
            for (int row = change.first; row < end; ++row)
                for (int x = 0; x < c.picture_width; ++x)
                    after.pixels[static_cast<std::size_t>(row * c.picture_width + x)] ^= 0x00FFFFFFu;
            Output patched = drawn_by_enlarger(before, layout, c.output_width, c.output_height);
            // Picture rows go in and rows of the shown rectangle come out, again with the end not
            // included.
            const PictureEnlarger::RowSpan span = enlarger.rows_reached(change.first, end);
            ASSERT_LT(span.first, span.end) << c.name;
            // The target stays the rectangle's top left even though drawing starts at span.first;
            // draw_rows finds the row itself.
            enlarger.draw_rows(after, span.first, span.end,
                               patched.pixels.data() + layout.shown.y * c.output_width + layout.shown.x,
                               c.output_width);
            const Output whole = drawn_by_enlarger(after, layout, c.output_width, c.output_height);
            // No tolerance here: both sides come from the enlarger, so a difference means the span
            // was too small or a partial draw depends on where it starts.
            EXPECT_EQ(patched.pixels, whole.pixels) << c.name << ", rows " << change.first << " to " << end;
            // And no more than the rows the change reaches, with a row of
            // blending each side at most.
            const int scale_rows = (layout.shown.h + c.picture_height - 1) / c.picture_height;
            // scale_rows is rounded up: 960 shown rows for 200 picture rows make 4.8, so 5, and a
            // change of one row may then reach (1 + 2) * 5 = 15 rows.
            EXPECT_LE(span.end - span.first, (end - change.first + 2) * scale_rows) << c.name;
        }
    }
}

}  // namespace
}  // namespace vornlisk
