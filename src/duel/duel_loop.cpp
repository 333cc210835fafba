#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "data/duel_numbers.h"
#include "data/records.h"
#include "duel/arena.h"
#include "duel/duel.h"
#include "duel/spells.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace vornlisk {

namespace {

// Steps a duellist who went past a bound back by one move_step.
void keep_in_arena() {
    if (bryx.x >= 273) bryx.x -= move_step;
    if (kaldren.x >= 273) kaldren.x -= move_step;
    if (bryx.x <= 15) bryx.x += move_step;
    if (kaldren.x <= 15) kaldren.x += move_step;
    if (bryx.y >= 153) bryx.y -= move_step;
    if (kaldren.y >= 153) kaldren.y -= move_step;
    if (bryx.y <= 15) bryx.y += move_step;
    if (kaldren.y <= 15) kaldren.y += move_step;
}

// Erases the box, moves, and draws the picture again by XOR; a move that the
// bounds undo redraws the duellist in place.
void move(Mage& mage, const SpriteBuffer& picture, int dx, int dy) {
    fill_box(mage.x, mage.y, mage.x + duellist_extent, mage.y + duellist_extent, arena_colour);
    mage.x = static_cast<std::int16_t>(mage.x + dx);
    mage.y = static_cast<std::int16_t>(mage.y + dy);
    keep_in_arena();
    put_sprite(mage.x, mage.y, picture);
}

void move_kaldren(int dx, int dy) { move(kaldren, sprite_set.kaldren_sprite, dx, dy); }
void move_bryx(int dx, int dy) { move(bryx, sprite_set.bryx_sprite, dx, dy); }

void advance_selection(Mage& mage) {
    ++mage.selected_spell;
    if (kaldren.selected_spell >= 5) kaldren.selected_spell = 1;
    if (bryx.selected_spell >= 5) bryx.selected_spell = 1;
    draw_selection_markers(kaldren.selected_spell, bryx.selected_spell);
}

void request_cast(Mage& mage) {
    mage.cast_request = 1;
    launch_pending_casts();
}

constexpr std::string_view right_arrow{"\0M", 2};
constexpr std::string_view left_arrow{"\0K", 2};
constexpr std::string_view up_arrow{"\0H", 2};
constexpr std::string_view down_arrow{"\0P", 2};

struct KeyAction {
    std::string_view key;
    void (*action)();
};

// The keys in the order they are compared; the first equal one acts.
const std::array<KeyAction, 13> key_table{{
    {right_arrow, [] { move_kaldren(move_step, 0); }},
    {left_arrow, [] { move_kaldren(-move_step, 0); }},
    {up_arrow, [] { move_kaldren(0, -move_step); }},
    {down_arrow, [] { move_kaldren(0, move_step); }},
    {"A", [] { advance_selection(kaldren); }},
    {"Z", [] { request_cast(kaldren); }},
    {"6", [] { move_bryx(move_step, 0); }},
    {"4", [] { move_bryx(-move_step, 0); }},
    {"8", [] { move_bryx(0, -move_step); }},
    {"2", [] { move_bryx(0, move_step); }},
    {"0", [] { advance_selection(bryx); }},
    {"5", [] { request_cast(bryx); }},
    // Not on the instructions page: restores BRYX's hit points; the bar
    // shows the old value until the next settle_status.
    {"-", [] { bryx.damage = 0; }},
}};

void carry_out(std::string_view key) {
    for (const KeyAction& entry : key_table) {
        if (entry.key == key) {
            entry.action();
            return;
        }
    }
}

// Where a duellist stands and what he holds when a duel starts.
void enter_duel(Mage& mage, std::int16_t x, std::int16_t y) {
    mage.x = x;
    mage.y = y;
    mage.cast_request = 0;
    mage.selected_spell = 1;
    make_idle(mage.shot);
}

// Damage and magic spent are not reset here: the screen cycle sets them to 0
// (set_start_up_values).
void set_up_duel() {
    enter_duel(kaldren, 135, 20);
    enter_duel(bryx, 130, 145);
    move_step = start_move_step;
    arena_colour = start_arena_colour;
    spell_interval = start_spell_interval;
    regen_interval = start_regen_interval;
    spell_passes = 0;
    regen_passes = 0;
    put_sprite(kaldren.x, kaldren.y, sprite_set.kaldren_sprite);
    put_sprite(bryx.x, bryx.y, sprite_set.bryx_sprite);
}

void run_pass() {
    carry_out(to_upper(poll_key()));
    ++spell_passes;
    ++regen_passes;
    if (spell_passes >= spell_interval) advance_spells();
    if (regen_passes >= regen_interval) {
        bryx.magic_spent -= magic_regained;
        kaldren.magic_spent -= magic_regained;
        settle_status();
        regen_passes = 0;
    }
}

}  // namespace

void start_duel() {
    draw_arena();
    run_duel();
}

void run_duel() {
    set_up_duel();
    try {
        for (;;) run_pass();
    } catch (const DuelOver&) {
    }
}

void settle_status() {
    for (std::int16_t* points : {&bryx.damage, &kaldren.damage, &bryx.magic_spent, &kaldren.magic_spent})
        *points = std::clamp<std::int16_t>(*points, 0, full_points);
    draw_status_bars(kaldren, bryx);
    if (bryx.damage >= full_points || kaldren.damage >= full_points) throw DuelOver{};
}

}  // namespace vornlisk
