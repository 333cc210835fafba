#include "host/sdl/window_view.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "host/common/wall_pacer.h"
#include "host/common/window_fit.h"

namespace vornlisk {

namespace {

constexpr int base_width = 640, base_height = 480;
// Presents in a steady run that wait for the display's refresh longer than
// this on average would hold up the game's pacing: then the window presents
// without vsync, on its own cadence of one refresh interval.
constexpr std::int64_t blocking_present_ns = 4'000'000;
constexpr int presents_to_measure = 30;
constexpr std::int64_t vsync_lead_ns = 2'000'000;

// True when the renderer draws through OpenGL that a software rasteriser
// carries out (Mesa's llvmpipe, softpipe, swrast: no graphics card, or Xvfb).
// Then SDL's own software renderer costs less than half the processor time:
// measured over a duel at --speed 100 under Xvfb, 1.7% of one core against
// 3.8% for OpenGL and 4.1% for OpenGL ES.
bool renders_in_software_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int gl_renderer = 0x1F01;  // GL_RENDERER
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(gl_renderer) : nullptr;
    if (name == nullptr) return false;
    const std::string_view text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != text.npos || text.find("softpipe") != text.npos ||
           text.find("Software Rasterizer") != text.npos || text.find("swrast") != text.npos;
}

// Hardware OpenGL on Linux goes through a DRM device or NVIDIA's own; with
// neither, Mesa can only rasterise in software, and finding that out by
// making an OpenGL renderer first would cost some 50 ms of start-up.
bool has_graphics_device() {
#if defined(__linux__)
    std::error_code error;
    return std::filesystem::exists("/dev/dri", error) || std::filesystem::exists("/dev/nvidiactl", error);
#else
    return true;
#endif
}

// The window's own pixels hold 0x..RRGGBB, as the frame does.
bool holds_frame_pixels(const SDL_Surface* surface) {
    return surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                  surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// Picture rows a changed row within this many of another redraw together,
// in one rectangle sent to the X server.
constexpr int rows_drawn_together = 8;

}  // namespace

bool takes_crisp_step(int picture_width, int picture_height, const PictureLayout& layout) {
    return layout.smooth && (picture_width * layout.prescale_x != layout.shown.w ||
                             picture_height * layout.prescale_y != layout.shown.h);
}

void render_in_layout(SDL_Renderer* renderer, SDL_Texture* picture, SDL_Texture* enlarged,
                      const PictureLayout& layout) {
    SDL_Texture* shown = picture;
    if (enlarged != nullptr && SDL_SetRenderTarget(renderer, enlarged) == 0) {
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        shown = enlarged;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect destination{layout.shown.x, layout.shown.y, layout.shown.w, layout.shown.h};
    SDL_RenderCopy(renderer, shown, nullptr, &destination);
}

WindowView::~WindowView() {
    forget_textures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

std::string WindowView::open(const WindowSettings& settings) {
    integer_scaling_ = settings.integer_scaling;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The first display, where a centred window opens.
    const SDL_Rect usable = usable_area(0, settings.scale);
    const WindowFit fit = fit_window(usable.w, usable.h, settings.scale);
    opened_scale_ = fit.scale;
    window_ = SDL_CreateWindow("Vornlisk", usable.x + (usable.w - fit.width) / 2,
                               usable.y + (usable.h - fit.height) / 2, fit.width, fit.height, flags);
    if (window_ == nullptr) return SDL_GetError();
    SDL_SetWindowMinimumSize(window_, 320, 240);
    // A renderer named in SDL_RENDER_DRIVER is kept whatever it costs.
    const bool choose = SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr;
    if (!choose || has_graphics_device())
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (choose && (renderer_ == nullptr || renders_in_software_gl(renderer_))) {
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        // The window's pixels go straight to the X server, not through
        // OpenGL once more; the window draws them itself where it can.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (holds_frame_pixels(SDL_GetWindowSurface(window_))) {
            draws_itself_ = true;
            display_changed();
            return {};
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return SDL_GetError();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    display_changed();
    return {};
}

SDL_Rect WindowView::usable_area(int display, int wanted_scale) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 || SDL_GetDisplayBounds(display, &usable) == 0)
        return usable;
    // No display to measure: as asked, or the usual size.
    const int scale = wanted_scale > 0 ? wanted_scale : 2;
    return {0, 0, base_width * scale, base_height * scale};
}

void WindowView::display_changed() {
    refresh_ns_ = default_refresh_ns;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        refresh_ns_ = 1'000'000'000 / mode.refresh_rate;
}

std::int64_t WindowView::present_spacing_ns() const {
    return vsync_ ? refresh_ns_ - vsync_lead_ns : refresh_ns_;
}

void WindowView::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowView::forget_textures() {
    drawn_surface_ = nullptr;
    for (SDL_Texture** slot : {&picture_, &enlarged_}) {
        if (*slot != nullptr) SDL_DestroyTexture(*slot);
        *slot = nullptr;
    }
}

SDL_Texture* WindowView::texture(SDL_Texture*& slot, int width, int height, int access,
                                 SDL_ScaleMode scale_mode) {
    int current_width = 0, current_height = 0;
    if (slot != nullptr && SDL_QueryTexture(slot, nullptr, nullptr, &current_width, &current_height) == 0 &&
        current_width == width && current_height == height)
        return slot;
    if (slot != nullptr) SDL_DestroyTexture(slot);
    slot = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    if (slot != nullptr) SDL_SetTextureScaleMode(slot, scale_mode);
    return slot;
}

PictureLayout WindowView::layout_for(int picture_width, int picture_height) const {
    int output_width = 0, output_height = 0;
    if (draws_itself_)
        SDL_GetWindowSize(window_, &output_width, &output_height);
    else
        SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    return layout_picture(output_width, output_height, picture_width, picture_height, integer_scaling_);
}

void WindowView::present(const ArgbFrame& frame) {
    if (draws_itself_) {
        draw_into_window(frame);
        return;
    }
    const PictureLayout layout = layout_for(frame.width, frame.height);
    SDL_Texture* picture =
        texture(picture_, frame.width, frame.height, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
    if (picture == nullptr) return;
    SDL_UpdateTexture(picture, nullptr, frame.pixels.data(),
                      frame.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_Texture* enlarged = nullptr;
    if (takes_crisp_step(frame.width, frame.height, layout) && SDL_RenderTargetSupported(renderer_))
        enlarged = texture(enlarged_, frame.width * layout.prescale_x, frame.height * layout.prescale_y,
                           SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
    render_in_layout(renderer_, picture, enlarged, layout);
    const std::int64_t start = wall_clock_ns();
    SDL_RenderPresent(renderer_);
    const std::int64_t end = wall_clock_ns();
    // Only a present that follows the one before at the cadence says how
    // long vsync holds the game up; a lone one waits for a refresh at random.
    if (start - last_present_end_ns_ < 2 * refresh_ns_) measure_present(end - start);
    last_present_end_ns_ = end;
}

void WindowView::draw_into_window(const ArgbFrame& frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!holds_frame_pixels(surface)) return;
    const PictureLayout layout =
        layout_picture(surface->w, surface->h, frame.width, frame.height, integer_scaling_);
    bool whole = surface != drawn_surface_ || surface->w != drawn_width_ || surface->h != drawn_height_ ||
                 !enlarger_.fits(frame.width, frame.height, layout) ||
                 drawn_picture_.size() != frame.pixels.size();
    // The runs of picture rows that changed, [first, end) each.
    std::vector<std::pair<int, int>> runs;
    const auto width = static_cast<std::size_t>(frame.width);
    const auto row_changed = [&](int row) {
        const auto start = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * width);
        return !std::equal(frame.pixels.begin() + start, frame.pixels.begin() + start + frame.width,
                           drawn_picture_.begin() + start);
    };
    for (int row = 0; !whole && row < frame.height; ++row) {
        if (!row_changed(row)) continue;
        if (!runs.empty() && row - runs.back().second < rows_drawn_together)
            runs.back().second = row + 1;
        else
            runs.emplace_back(row, row + 1);
    }
    // Nothing changed: the window itself asks to be drawn (uncovered, shown).
    if (runs.empty()) whole = true;
    if (whole) {
        if (!enlarger_.fits(frame.width, frame.height, layout))
            enlarger_.set_layout(frame.width, frame.height, layout);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        runs.assign(1, {0, frame.height});
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
    std::uint32_t* origin = static_cast<std::uint32_t*>(surface->pixels) +
                            static_cast<std::ptrdiff_t>(layout.shown.y) * pitch + layout.shown.x;
    std::vector<SDL_Rect> rectangles;
    for (const auto& [first, end] : runs) {
        const PictureEnlarger::RowSpan span = enlarger_.rows_reached(first, end);
        enlarger_.draw_rows(frame, span.first, span.end, origin, pitch);
        rectangles.push_back(
            {layout.shown.x, layout.shown.y + span.first, layout.shown.w, span.end - span.first});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole)
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, rectangles.data(), static_cast<int>(rectangles.size()));
    drawn_picture_ = frame.pixels;
    drawn_surface_ = surface;
    drawn_width_ = surface->w;
    drawn_height_ = surface->h;
}

void WindowView::measure_present(std::int64_t present_ns) {
    if (!vsync_ || measured_presents_ >= presents_to_measure) return;
    measured_present_ns_ += present_ns;
    if (++measured_presents_ < presents_to_measure) return;
    if (measured_present_ns_ / presents_to_measure > blocking_present_ns &&
        SDL_RenderSetVSync(renderer_, 0) == 0)
        vsync_ = false;
}

SDL_Point WindowView::to_output(int window_x, int window_y) const {
    if (draws_itself_) return {window_x, window_y};
    int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    if (window_width <= 0 || window_height <= 0) return {window_x, window_y};
    return {window_x * output_width / window_width, window_y * output_height / window_height};
}

PicturePoint WindowView::picture_point(int window_x, int window_y, int picture_width,
                                       int picture_height) const {
    const SDL_Point output = to_output(window_x, window_y);
    return picture_point_at(layout_for(picture_width, picture_height).shown, picture_width, picture_height,
                            output.x, output.y);
}

bool WindowView::over_picture(int window_x, int window_y, int picture_width, int picture_height) const {
    const SDL_Point output = to_output(window_x, window_y);
    const PixelRect shown = layout_for(picture_width, picture_height).shown;
    return output.x >= shown.x && output.x < shown.x + shown.w && output.y >= shown.y &&
           output.y < shown.y + shown.h;
}

}  // namespace vornlisk
