/*
 * Shows who died and what each duellist has left, then asks for another game; the shared mage
 * records are read here but not changed.
 */
#include "flow/game_over.h"

#include <string>
#include <string_view>

#include "data/duel_numbers.h"
#include "data/records.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "presentation/lettering.h"

namespace vornlisk {

namespace {

// The boundary counts as dead: damage equal to full_points leaves 0 points.
bool is_dead(const Mage& mage) { return mage.damage >= full_points; }

void print_hit_points_left(std::string_view name, const Mage& mage) {
    set_text_colour(is_dead(mage) ? 4 : 3);
    print_text_inline(name);
    print_number_inline(full_points - mage.damage);
    print_text("OUT OF " + std::to_string(full_points));
}

// Only N or NO, in either case, declines; an empty line or any other answer means another game.
bool declines(std::string_view answer) {
    const std::string upper = to_upper(answer);
    return upper == "N" || upper == "NO";
}

}  // namespace

void show_game_over() {
    set_screen_mode(ScreenMode::Graphics640x350);
    clear_screen();
    if (is_dead(kaldren)) print_text("KALDREN DEAD!");
    if (is_dead(bryx)) print_text("BRYX DEAD!");
    set_text_colour(2);
    print_text("HIT POINTS LEFT:");
    print_hit_points_left("KALDREN:", kaldren);
    print_hit_points_left("BRYX:", bryx);
    print_text("");
    set_text_colour(10);
    print_text("PLAY AGAIN");
    if (declines(read_line(""))) show_farewell();
}

}  // namespace vornlisk
