#include "host/sdl/sdl_host.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <utility>

#include "host/common/indexed_frame.h"
#include "host/common/png_writer.h"
#include "host/sdl/key_translation.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
// Reading the window's events is not free; once a millisecond is enough.
constexpr std::int64_t pump_interval_ns = ns_per_ms;

// The DOS driver's button word: bit 0 left, bit 1 right, bit 2 middle.
int button_word(Uint32 sdl_buttons) {
    return ((sdl_buttons & SDL_BUTTON_LMASK) ? 1 : 0) | ((sdl_buttons & SDL_BUTTON_RMASK) ? 2 : 0) |
           ((sdl_buttons & SDL_BUTTON_MMASK) ? 4 : 0);
}

int button_bit(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

SdlHost::SdlHost(WindowView& view, AudioOutput& audio, ScriptRecorder* recorder, ScriptPlayer* script)
    : view_(view), audio_(audio), recorder_(recorder), script_(script) {}

void SdlHost::pace(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    std::int64_t wall = wall_clock_ns();
    if (const std::int64_t sleep = pacer_.sleep_ns(now, wall); sleep > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
        wall = wall_clock_ns();
    }
    if (wall - last_pump_wall_ns_ >= pump_interval_ns) {
        last_pump_wall_ns_ = wall;
        pump_events(machine);
        audio_.feed(machine.audio, now);
        present_if_due(machine, wall);
    }
    if (last_pace_ns_ < now / ns_per_ms * ns_per_ms) {
        deliver_pending(machine);
        if (script_ != nullptr) script_->run_due_commands(machine);
    }
    last_pace_ns_ = now;
}

void SdlHost::program_ended(Machine& machine) {
    if (recorder_ != nullptr && !quit_recorded_) recorder_->record_quit(machine.clock.now_ns());
    quit_recorded_ = true;
    audio_.feed(machine.audio, machine.clock.now_ns());
    audio_.drain();
}

void SdlHost::pump_events(Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event, machine);
}

void SdlHost::handle_event(const SDL_Event& event, Machine& machine) {
    switch (event.type) {
        case SDL_QUIT:
            pending_.push_quit();
            break;
        case SDL_KEYDOWN:
            handle_key_down(event.key);
            break;
        case SDL_TEXTINPUT:
            handle_text(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            mouse_buttons_ = button_word(event.motion.state);
            handle_mouse(event.motion.x, event.motion.y, machine);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.type == SDL_MOUSEBUTTONDOWN)
                mouse_buttons_ |= button_bit(event.button.button);
            else
                mouse_buttons_ &= ~button_bit(event.button.button);
            handle_mouse(event.button.x, event.button.y, machine);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) view_.display_changed();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                window_changed_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            view_.forget_textures();
            window_changed_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
            window_changed_ = true;
            break;
        default:
            break;
    }
}

void SdlHost::handle_key_down(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (event.keysym.mod & KMOD_ALT)) {
        if (!event.repeat) view_.toggle_fullscreen();
        return;
    }
    if (scancode == SDL_SCANCODE_F12) {
        if (!event.repeat) pending_.push_shot();
        return;
    }
    if (const auto key = key_press_of(event.keysym, event.repeat != 0)) pending_.push_key(*key);
    keypad_text_to_drop_ = keypad_text_of(scancode);
}

void SdlHost::handle_text(const char* text) {
    const std::optional<char> to_drop = std::exchange(keypad_text_to_drop_, std::nullopt);
    if (to_drop && std::string_view(text) == std::string_view(&*to_drop, 1)) return;
    for (const char byte : code_page_437_of(text))
        pending_.push_key(KeyPress{static_cast<std::uint8_t>(byte), 0, false});
}

void SdlHost::handle_mouse(int window_x, int window_y, Machine& machine) {
    const ModeGeometry geometry = machine.display.geometry();
    const bool over = view_.over_picture(window_x, window_y, geometry.width, geometry.height);
    if (over == system_cursor_shown_) {
        system_cursor_shown_ = !over;
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    }
    const PicturePoint point = view_.picture_point(window_x, window_y, geometry.width, geometry.height);
    pending_.push_mouse(point.x, point.y, mouse_buttons_);
}

void SdlHost::deliver_pending(Machine& machine) {
    const std::int64_t now = machine.clock.now_ns();
    for (const PendingInput& input : pending_.take_due()) {
        switch (input.kind) {
            case PendingInput::Kind::Key:
                machine.key_press(input.key);
                if (recorder_ != nullptr) recorder_->record_key(now, input.key);
                break;
            case PendingInput::Kind::Mouse:
                machine.mouse_event(input.x, input.y, input.buttons);
                if (recorder_ != nullptr) recorder_->record_mouse(now, input.x, input.y, input.buttons);
                break;
            case PendingInput::Kind::Shot:
                take_screenshot(machine);
                break;
            case PendingInput::Kind::Quit:
                if (recorder_ != nullptr && !quit_recorded_) recorder_->record_quit(now);
                quit_recorded_ = true;
                machine.request_quit();
                break;
        }
    }
}

void SdlHost::take_screenshot(Machine& machine) {
    const std::filesystem::path path = screenshot_names_.next();
    if (path.empty()) {
        std::fputs("vornlisk: no free screenshot name left (vornlisk-99999.png is taken)\n", stderr);
        return;
    }
    if (const std::string fault = write_screenshot(machine.display, path); !fault.empty()) {
        std::fprintf(stderr, "vornlisk: cannot write screenshot %s: %s\n", path.c_str(), fault.c_str());
        return;
    }
    std::printf("%s\n", path.filename().c_str());
    std::fflush(stdout);
    if (recorder_ != nullptr) recorder_->record_shot(machine.clock.now_ns(), path);
}

void SdlHost::present_if_due(Machine& machine, std::int64_t wall_ns) {
    const MouseDriver& mouse = machine.mouse;
    const bool pointer_moved = mouse.pointer_shown() != presented_pointer_shown_ ||
                               (mouse.pointer_shown() && (mouse.pointer_x() != presented_pointer_x_ ||
                                                          mouse.pointer_y() != presented_pointer_y_));
    if (!window_changed_ && !pointer_moved && presented_generation_ == machine.display.generation) return;
    if (wall_ns - last_present_wall_ns_ < view_.present_spacing_ns()) return;
    const DisplayState& display = machine.display;
    presented_generation_ = display.generation;
    // A look that finds nothing new waits its turn like a present.
    last_present_wall_ns_ = wall_ns;
    // Screens that rewrite the same text on every pass change nothing to show.
    const bool same_picture = display.mode != ScreenMode::Text80x25 && display.mode == presented_mode_ &&
                              display.picture == presented_pixels_ && display.palette == presented_palette_;
    if (!window_changed_ && !pointer_moved && same_picture) return;
    presented_mode_ = display.mode;
    presented_pixels_ = display.picture;
    presented_palette_ = display.palette;
    convert_to_argb(render_frame(display), frame_);
    if (mouse.pointer_shown()) draw_mouse_pointer(frame_, mouse.pointer_x(), mouse.pointer_y());
    view_.present(frame_);
    last_present_wall_ns_ = wall_clock_ns();
    presented_pointer_shown_ = mouse.pointer_shown();
    presented_pointer_x_ = mouse.pointer_x();
    presented_pointer_y_ = mouse.pointer_y();
    window_changed_ = false;
}

}  // namespace vornlisk
