/*
 * Switches the display's mode and clears its screen, blanking through the same helper. A switch
 * also resets the palette, the text colour and the palette's write position, while a clear leaves
 * these as they are.
 */
#include "platform/display.h"
#include "platform/display_access.h"
#include "platform/palettes.h"

namespace vornlisk {

using screen::display;

namespace {

// Colour 0 everywhere, or blank cells in the text mode.
void blank_picture(DisplayState& state) {
    if (state.mode == ScreenMode::Text80x25) {
        state.picture.clear();
        state.text_cells.fill(DisplayState::TextCell{});
    } else {
        const ModeGeometry geometry = state.geometry();
        // One byte a pixel: 320 x 200 gives 64000 bytes.
        state.picture.assign(static_cast<std::size_t>(geometry.width * geometry.height), 0);
    }
}

}  // namespace

void set_screen_mode(ScreenMode mode) {
    DisplayState& state = display();
    // Switching to the mode in force keeps everything, colours included.
    if (mode == state.mode) return;
    state.mode = mode;
    // The new mode must already be set here, since blank_picture picks text cells or the picture's
    // size from it.
    blank_picture(state);
    state.palette = mode == ScreenMode::Graphics320x200 ? vga_default_256_colours : standard_16_colours;
    state.text_colour = state.geometry().text_colour_after_switch;
    state.cursor_row = 1;
    state.cursor_column = 1;
    state.dac_write_index = 0;
    state.dac_component = 0;
    ++state.generation;
}

void clear_screen() {
    DisplayState& state = display();
    blank_picture(state);
    state.cursor_row = 1;
    state.cursor_column = 1;
    ++state.generation;
}

}  // namespace vornlisk
