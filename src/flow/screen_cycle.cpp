#include "flow/screen_cycle.h"

#include "data/records.h"
#include "flow/main_menu.h"
#include "flow/mouse_stub.h"
#include "platform/display.h"
#include "presentation/intro.h"
#include "presentation/lettering.h"
#include "presentation/title_tune.h"

namespace vornlisk {

namespace {

// Intro, title, menu boxes and tune, then the menu, which says where the
// cycle goes on.
CycleRestart run_title_and_menu() {
    clear_screen();
    play_intro_animation();
    clear_screen();
    set_cursor(25, 1);
    print_text("Vornlisk");
    draw_enlarged_title();
    draw_menu_boxes(1, 1);
    setup_fm_voices();
    play_title_tune();
    return run_main_menu();
}

}  // namespace

void run_screen_cycle() {
    CycleRestart restart = CycleRestart::FromStart;
    for (;;) {
        // After the information pages the cycle starts at its second step.
        if (restart == CycleRestart::FromStart) clear_screen();
        set_start_up_values();
        data_items.rewind();
        load_mouse_stub();
        set_screen_mode(ScreenMode::Graphics640x350);
        restart = run_title_and_menu();
    }
}

}  // namespace vornlisk
