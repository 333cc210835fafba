/*
 * Shows two fixed text pages one after the other, each held until a key is pressed. The pages are
 * tables of coloured lines, written top to bottom by one routine, so a text change needs no new
 * code. Colour is carried from line to line, which makes the order of the lines matter.
 */
#include "flow/information_pages.h"

#include <array>
#include <span>
#include <string_view>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace vornlisk {

namespace {

// A line keeps the colour in force unless it names one.
constexpr int keep_colour = -1;

// The text is a view into a string literal, so the constant tables own no memory.
struct PageLine {
    int colour;
    std::string_view text;
};

// The span must refer to an array that outlives the page; both tables here are compile-time
// constants.
struct Page {
    int first_column;  // the first line starts here, every other line at column 1
    std::span<const PageLine> lines;
};

// The array size is part of the type, so adding a line means raising the 16 as well.
constexpr std::array<PageLine, 16> note_lines{{
    {keep_colour, "NOTE:"},
    {keep_colour, "  THIS IS A DEMO OF A GAME THAT IS STILL IN THE EARLY STAGES OF COMPLETION."},
    {keep_colour, "IT IS A DEMO FOR TWO PLAYERS ONLY! THE FULL VERSION WILL INCLUDE:"},
    {3, "  SOUND BLASTER SOUND EFFECTS"},
    {4, "  MOUSE CONTROL THROUGHOUT THE ENTIRE GAME"},
    {5, "  COMPUTER-CONTROLLED PLAYERS"},
    {6, "  MORE COMPLEX BACKGROUNDS"},
    {7, "  MORE CHARACTERS TO CHOOSE FROM"},
    {8, "  MORE SPELLS"},
    {9, "  BETTER GRAPHICS"},
    {10, "  CALIBRATABLE CONTROLS"},
    {11, "  ANIMATED SPELLS AND CHARACTERS"},
    {12, "  THINGS TO BLOW UP ON THE SCREEN"},
    {13, "  AND MORE!"},
    {keep_colour, ""},
    {14, "PRESS A KEY FOR NEXT PAGE..."},
}};

// Colour 2, set at KALDREN's heading, holds for his keys and the blank line after them until
// BRYX's heading sets 15.
constexpr std::array<PageLine, 22> instruction_lines{{
    {keep_colour, "INSTRUCTIONS:"},
    {keep_colour, "  THE OBJECT OF THE GAME IS TO DEPLETE YOUR OPPONENTS LIFE FORCE."},
    {keep_colour, "YOU DO THIS BY CASTING SPELLS AT HIM. YOU CAN DODGE SPELLS."},
    {6, "CONTROLS:"},
    {keep_colour, ""},
    {2, "KALDREN (AT TOP):"},
    {keep_colour, "MOVE UP: UP KEY"},
    {keep_colour, "MOVE DOWN: DOWN KEY"},
    {keep_colour, "MOVE LEFT: LEFT KEY"},
    {keep_colour, "MOVE RIGHT: RIGHT KEY"},
    {keep_colour, "SELECT SPELL: A KEY"},
    {keep_colour, "CAST SPELL:  Z KEY"},
    {keep_colour, ""},
    {15, "BRYX (AT BOTTOM):"},
    {keep_colour, "MOVE UP: 8 KEY"},
    {keep_colour, "MOVE DOWN: 2 KEY"},
    {keep_colour, "MOVE LEFT: 4 KEY"},
    {keep_colour, "MOVE RIGHT: 6 KEY"},
    {keep_colour, "SELECT SPELL: 0 KEY"},
    {keep_colour, "CAST SPELL: 5 KEY"},
    {keep_colour, ""},
    {7, "PRESS ANY KEY TO EXIT INSTRUCTIONS..."},
}};

constexpr std::array<Page, 2> pages{{{10, note_lines}, {15, instruction_lines}}};

// Lines marked keep_colour set nothing, so the first lines of the note page appear in the colour
// the caller left in force.
void write_page(const Page& page) {
    tab_to(page.first_column);
    for (const PageLine& line : page.lines) {
        if (line.colour != keep_colour) set_text_colour(line.colour);
        print_text(line.text);
    }
}

}  // namespace

void show_information_pages() {
    // Hidden before the first page is drawn; the menu shows the pointer again when it is next run.
    mouse_hide_pointer();
    // Each page waits for a new key; the key stays for the menu to read.
    for (const Page& page : pages) {
        clear_screen();
        write_page(page);
        wait_key_or_seconds(0);
    }
}

}  // namespace vornlisk
