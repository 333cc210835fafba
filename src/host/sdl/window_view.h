#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/argb_frame.h"
#include "host/common/picture_layout.h"
#include "host/sdl/picture_enlarger.h"

namespace vornlisk {

struct WindowSettings {
    int scale = 0;  // the starting window is this many times 640x480; 0: the largest that fits
    bool fullscreen = false;
    bool integer_scaling = false;
};

// The renderer's crisp step: a target texture of the picture's size times
// the layout's whole factors, nearest neighbour; skipped when those factors
// already give the shown size, or when the picture goes there crisply in
// one step.
bool takes_crisp_step(int picture_width, int picture_height, const PictureLayout& layout);
// The picture texture drawn over black into the layout's area: through
// enlarged (the crisp step's texture) when it is given, by one smooth step.
void render_in_layout(SDL_Renderer* renderer, SDL_Texture* picture, SDL_Texture* enlarged,
                      const PictureLayout& layout);

// The window, its renderer and the textures that show the picture: the
// frame goes into a streaming texture of the mode's size, is enlarged by
// whole factors into a target texture (nearest neighbour) and from there
// by one smooth step into the letterboxed area. Without a graphics card
// the window draws the same picture into its own pixels instead (a
// PictureEnlarger) and sends the X server only the rows that changed.
class WindowView {
public:
    WindowView() = default;
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;
    ~WindowView();

    // Returns an empty text, or why there is no window. The window fits the
    // usable area of the first display and is centred in it; the window
    // manager's frame around it is not known before it is shown.
    std::string open(const WindowSettings& settings);
    // The multiple of 640x480 the window opened at (0 when smaller).
    int opened_scale() const { return opened_scale_; }

    SDL_Window* window() const { return window_; }
    void present(const ArgbFrame& frame);
    void toggle_fullscreen();
    // The renderer lost its textures (a device reset): build them anew.
    void forget_textures();

    // How long after a present the next one may follow: one refresh of the
    // display the window is on, a little less with vsync so that a present
    // comes just before the refresh and waits for it only briefly.
    std::int64_t present_spacing_ns() const;
    // The window may have moved to a display with another refresh rate.
    void display_changed();

    // The picture pixel under a point given in window coordinates, for a
    // picture of the given size, and whether the point is over the picture.
    PicturePoint picture_point(int window_x, int window_y, int picture_width, int picture_height) const;
    bool over_picture(int window_x, int window_y, int picture_width, int picture_height) const;

private:
    // The part of a display that windows may take (without panels and docks).
    static SDL_Rect usable_area(int display, int wanted_scale);
    PictureLayout layout_for(int picture_width, int picture_height) const;
    SDL_Point to_output(int window_x, int window_y) const;
    SDL_Texture* texture(SDL_Texture*& slot, int width, int height, int access, SDL_ScaleMode scale_mode);
    void measure_present(std::int64_t present_ns);
    void draw_into_window(const ArgbFrame& frame);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;   // the mode's size, streaming
    SDL_Texture* enlarged_ = nullptr;  // whole multiples of it, render target
    bool integer_scaling_ = false;
    // Drawing into the window's own pixels: what was drawn last, to find the
    // rows that changed.
    bool draws_itself_ = false;
    PictureEnlarger enlarger_;
    std::vector<std::uint32_t> drawn_picture_;
    const SDL_Surface* drawn_surface_ = nullptr;
    int drawn_width_ = 0, drawn_height_ = 0;
    int opened_scale_ = 0;
    static constexpr std::int64_t default_refresh_ns = 1'000'000'000 / 60;
    std::int64_t refresh_ns_ = default_refresh_ns;
    bool vsync_ = false;
    std::int64_t last_present_end_ns_ = 0;
    int measured_presents_ = 0;
    std::int64_t measured_present_ns_ = 0;
};

}  // namespace vornlisk
