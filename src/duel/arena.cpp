/*
 * Paints the duel screen. draw_arena lays down the fixed picture once, and after it
 * draw_status_bars and draw_selection_markers repaint only the parts that change, so they rely on
 * its frames and labels being there. The layout tables below are shared by both stages. The
 * printing helpers use whatever text colour was set last, so each caller sets it first.
 */
#include "duel/arena.h"

#include <array>
#include <string_view>

#include "data/duel_numbers.h"
#include "platform/display.h"

namespace vornlisk {

namespace {

struct TextCell {
    int row;
    int column;
};

struct SpellLabel {
    std::string_view text;
    TextCell cell;
};

constexpr std::array<SpellLabel, 4> spell_labels{{
    {"PRICKER", {1, 3}},
    {"LIGHTNING", {1, 12}},
    {"FIREBALL", {2, 3}},
    {"DUST", {2, 13}},
}};

// Interior of a bar: columns left to right, rows top to bottom; the frame
// lies one pixel outside it.
struct Bar {
    int left;
    int right;
    int top;
    int bottom;
    int owner_colour;
};

// In all four bars right - left is 44, equal to full_points, so one point is one pixel column.
constexpr Bar bryx_hit_bar{185, 229, 1, 5, 3};
constexpr Bar bryx_magic_bar{185, 229, 9, 13, 3};
constexpr Bar kaldren_hit_bar{261, 305, 1, 5, 7};
constexpr Bar kaldren_magic_bar{261, 305, 9, 13, 7};

constexpr int frame_colour = 5;
constexpr int spent_colour = 1;
constexpr int spell_list_colour = 2;

// Marker cells by SpellKind 1 to 4.
constexpr std::array<TextCell, 4> bryx_marker_cells{{{1, 1}, {1, 10}, {2, 1}, {2, 11}}};
// Each cell is one column right of BRYX's for the same kind, so both stars fit before a label when
// both duellists select the same spell.
constexpr std::array<TextCell, 4> kaldren_marker_cells{{{1, 2}, {1, 11}, {2, 2}, {2, 12}}};
constexpr int bryx_marker_colour = 3;
constexpr int kaldren_marker_colour = 4;

bool is_spell_kind(std::int16_t kind) { return kind >= 1 && kind <= 4; }

// Wraps as the selection does: after 4 comes 1, so the kind before 1 is 4.
std::int16_t kind_before(std::int16_t kind) { return kind == 1 ? 4 : static_cast<std::int16_t>(kind - 1); }

void print_at(TextCell cell, std::string_view text) {
    set_cursor(cell.row, cell.column);
    print_text(text);
}

// The check keeps kind - 1 inside the array; a kind outside 1 to 4 prints nothing.
void print_marker(const std::array<TextCell, 4>& cells, std::int16_t kind) {
    if (is_spell_kind(kind)) print_at(cells[kind - 1], "*");
}

void draw_bar_frame(const Bar& bar) {
    draw_box(bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1, frame_colour);
    fill_box(bar.left, bar.top, bar.right, bar.bottom, bar.owner_colour);
}

// With value 10 on a BRYX bar this paints columns 219 to 229. A value above 44 would run over the
// left frame, which is why settle_status clamps before it draws.
void fill_spent_part(const Bar& bar, int value) {
    fill_box(bar.right - value, bar.top, bar.right, bar.bottom, spent_colour);
}

// With value 10 this paints columns 185 to 219; at 44 just column 185 keeps the owner colour.
void fill_owner_part(const Bar& bar, int value) {
    fill_box(bar.left, bar.top, bar.right - value, bar.bottom, bar.owner_colour);
}

void print_bar_labels(int colour, int column) {
    set_text_colour(colour);
    print_at({1, column}, "HP");
    print_at({2, column}, "MP");
}

}  // namespace

void draw_arena() {
    // Set before the fill and frame below read it, since set_up_duel resets it only after this
    // drawing.
    arena_colour = start_arena_colour;
    set_screen_mode(ScreenMode::Graphics320x200);
    clear_screen();
    fill_box(0, 17, 319, 199, arena_colour);
    draw_box(0, 17, 319, 199, arena_colour + 1);
    draw_line(162, 0, 162, 16, frame_colour);
    for (const Bar& bar : {bryx_hit_bar, bryx_magic_bar, kaldren_hit_bar, kaldren_magic_bar})
        draw_bar_frame(bar);
    set_text_colour(spell_list_colour);
    for (const SpellLabel& label : spell_labels) print_at(label.cell, label.text);
    print_bar_labels(bryx_hit_bar.owner_colour, 22);
    print_bar_labels(kaldren_hit_bar.owner_colour, 31);
}

// The spent parts first, then the owner parts over them, so that column
// R - v always ends in the owner colour.
void draw_status_bars(const Mage& kaldren_status, const Mage& bryx_status) {
    fill_spent_part(bryx_hit_bar, bryx_status.damage);
    fill_spent_part(kaldren_hit_bar, kaldren_status.damage);
    fill_spent_part(bryx_magic_bar, bryx_status.magic_spent);
    fill_spent_part(kaldren_magic_bar, kaldren_status.magic_spent);
    fill_owner_part(bryx_hit_bar, bryx_status.damage);
    fill_owner_part(kaldren_hit_bar, kaldren_status.damage);
    fill_owner_part(bryx_magic_bar, bryx_status.magic_spent);
    fill_owner_part(kaldren_magic_bar, kaldren_status.magic_spent);
}

// A selection only ever advances by one kind, so blanking the cell of the
// kind before is enough to leave one marker per duellist.
void draw_selection_markers(std::int16_t kaldren_spell, std::int16_t bryx_spell) {
    set_text_colour(bryx_marker_colour);
    print_marker(bryx_marker_cells, bryx_spell);
    set_text_colour(kaldren_marker_colour);
    print_marker(kaldren_marker_cells, kaldren_spell);
    // The same star printed in colour 0 wipes the old one without touching the label beside it.
    set_text_colour(0);
    // The check is on the current kind because kind_before would turn an invalid 5 into a valid 4
    // and blank that cell.
    if (is_spell_kind(bryx_spell)) print_marker(bryx_marker_cells, kind_before(bryx_spell));
    if (is_spell_kind(kaldren_spell)) print_marker(kaldren_marker_cells, kind_before(kaldren_spell));
}

}  // namespace vornlisk
