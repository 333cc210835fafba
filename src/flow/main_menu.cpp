/*
 * Runs the main menu as a loop that polls pointer, buttons and keyboard. Hovering and pressing
 * only change two remembered item numbers and repaint the boxes; the chosen item is acted on once
 * the buttons are released. New Game and Instructions do their work and then tell the screen cycle
 * where to go on, while Escape restores the text screen and ends the program.
 */
#include "flow/main_menu.h"

#include <array>
#include <string_view>

#include "data/records.h"
#include "flow/information_pages.h"
#include "flow/new_game.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_ending.h"
#include "presentation/lettering.h"

namespace vornlisk {

namespace {

// Item numbers: 0 is no item, 4 means nothing seen or chosen yet.
constexpr int no_item = 0;
constexpr int new_game = 1;
constexpr int instructions = 2;
constexpr int exit_item = 3;
constexpr int nothing_yet = 4;

// Outer frames span x 220 to 420; box i starts at y 76 + 30 (i - 1).
constexpr int boxes_left = 220, boxes_right = 420, boxes_top = 76, box_pitch = 30;
// 76 + 3 * 30 = 166, so it has to change together with boxes_top and box_pitch.
constexpr int hit_bottom = 166;                    // first row below box 3
constexpr int item_1_end = 106, item_2_end = 136;  // y 136 still counts as item 2

constexpr int hover_fill = 2, plain_fill = 3;
constexpr int selected_frame = 10, plain_frame = 15;

// Compared for equality, so the left button held together with another one selects nothing.
constexpr int left_button_alone = 1;
constexpr int no_button = 0;
constexpr std::string_view escape_key = "\x1b";

struct MenuText {
    int row;
    std::string_view text;
};
constexpr int menu_text_column = 35;
// With text rows 14 pixels high, row 7 covers y 84 to 97, inside box 1 (76 to 105); rows 9 and 11
// fall inside boxes 2 and 3 in the same way.
constexpr std::array<MenuText, 3> menu_texts{{{7, "New Game"}, {9, "Instructions"}, {11, "Exit"}}};

void write_menu_texts() {
    for (const MenuText& line : menu_texts) {
        set_cursor(line.row, menu_text_column);
        print_text(line.text);
    }
}

}  // namespace

// Each box is a fill inside a frame two pixels thick. Box 2 has y0 = 106: its frames run from 106
// to 135 and from 107 to 134, its fill from 108 to 133. An argument of nothing_yet matches no box
// and leaves them all plain.
void draw_menu_boxes(int hovered, int selected) {
    for (int item = new_game; item <= exit_item; ++item) {
        const int y0 = boxes_top + box_pitch * (item - 1);
        const int frame = item == selected ? selected_frame : plain_frame;
        fill_box(boxes_left + 2, y0 + 2, boxes_right - 2, y0 + 27, item == hovered ? hover_fill : plain_fill);
        draw_box(boxes_left, y0, boxes_right, y0 + 29, frame);
        draw_box(boxes_left + 1, y0 + 1, boxes_right - 1, y0 + 28, frame);
    }
}

int menu_item_under_pointer() {
    const int x = mouse_x(), y = mouse_y();
    // Right and bottom edges are exclusive, so x 420 is outside although the frame is drawn there.
    if (x < boxes_left || y < boxes_top || x >= boxes_right || y >= hit_bottom) return no_item;
    // y 105 gives item 1, 106 to 136 item 2, and 137 to 165 item 3.
    if (y < item_1_end) return new_game;
    if (y > item_2_end) return exit_item;
    return instructions;
}

CycleRestart run_main_menu() {
    mouse_install();
    mouse_show_pointer();
    // Starting from a number that no box has makes the first box the pointer touches count as a
    // change, which repaints the boxes drawn before the menu began.
    int hovered_item = nothing_yet, selected_item = nothing_yet;
    bool redraw_pending = false;
    for (;;) {
        const int item = menu_item_under_pointer();
        // Off the boxes both remembered items stay as they are, so a selection still takes effect
        // if the button is released outside.
        if (item != no_item) {
            if (item != hovered_item) {
                hovered_item = item;
                redraw_pending = true;
            }
            // The selection follows a held button: pressing on New Game and dragging to Exit
            // selects Exit.
            if (mouse_buttons() == left_button_alone && item != selected_item) {
                selected_item = item;
                redraw_pending = true;
            }
            if (redraw_pending) {
                // The pointer is taken off the screen while the boxes are painted, so that it is
                // not drawn over or restored with an old background.
                mouse_hide_pointer();
                draw_menu_boxes(hovered_item, selected_item);
                mouse_show_pointer();
                redraw_pending = false;
            }
        }
        // Written on every pass because the box fills cover the texts.
        write_menu_texts();
        // A click is carried out once every button is up again.
        if (mouse_buttons() == no_button) {
            switch (selected_item) {
                case new_game:
                    mouse_hide_pointer();
                    clear_screen();
                    // Mode and data position are set before play_new_game, whose first act is to
                    // load the sprites.
                    set_screen_mode(ScreenMode::Graphics320x200);
                    data_items.move_to_sprite_list();
                    play_new_game();
                    return CycleRestart::FromStart;
                case instructions:
                    mouse_hide_pointer();
                    show_information_pages();
                    set_text_colour(15);
                    return CycleRestart::FromIntro;
                case exit_item:
                    show_farewell();
                default:
                    break;
            }
        }
        // The key is polled on every pass, even while a button is down.
        if (poll_key() == escape_key) {
            mouse_reset();
            set_screen_mode(ScreenMode::Text80x25);
            end_program();
        }
    }
}

}  // namespace vornlisk
