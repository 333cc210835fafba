#include <algorithm>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_ending.h"
#include "platform/sound.h"

namespace vornlisk {

namespace {

constexpr std::size_t tab_width = 8;
constexpr char enter = 13, backspace = 8, tab = 9, escape = 27, ctrl_c = 3;

// The next key, waited for in steps of virtual time.
KeyPress next_key() {
    Machine& m = machine();
    for (;;) {
        if (auto key = m.keyboard.take()) return *key;
        m.pace(Machine::wait_step_ns);
    }
}

void beep() { play_tone(800, 2); }

// The line being typed. It starts where the prompt left the cursor and goes
// on over the rows below as text output does, the screen scrolling up when
// it reaches the bottom of the scrolling rows; it holds max_line_length
// characters. A line that starts on the row below the scrolling rows stays
// on that row, up to its second-to-last column.
class LineEditor {
public:
    static constexpr std::size_t max_line_length = 255;

    LineEditor() {
        const DisplayState& display = machine().display;
        columns_ = display.geometry().columns;
        if (display.cursor_column > columns_) print_text("");
        row_ = machine().display.cursor_row;
        first_column_ = machine().display.cursor_column;
        capacity_ =
            row_ > last_scrolling_row ? static_cast<std::size_t>(columns_ - first_column_) : max_line_length;
    }

    // Edits until Enter and returns the line as typed.
    std::string edit() {
        for (;;) {
            const KeyPress key = next_key();
            if (key.character == ctrl_c || (key.character == 0 && key.scan_code == scan::ctrl_break)) {
                place_cursor(text_.size());
                break_program();
            }
            if (key.character == enter) break;
            if (key.character == 0)
                extended_key(key.scan_code);
            else
                character_key(static_cast<char>(key.character));
            redraw();
        }
        place_cursor(text_.size());
        print_text("");
        return text_;
    }

private:
    void character_key(char c) {
        switch (c) {
            case backspace:
                if (position_ > 0) text_.erase(--position_, 1);
                return;
            case escape:
                text_.clear();
                position_ = 0;
                return;
            case tab: {
                const std::size_t blanks = tab_width - position_ % tab_width;
                for (std::size_t i = 0; i < blanks; ++i) type(' ');
                return;
            }
            default:
                if (static_cast<unsigned char>(c) < 32 || c == 127)
                    beep();
                else
                    type(c);
        }
    }

    void extended_key(std::uint8_t scan_code) {
        switch (scan_code) {
            case scan::left:
                if (position_ > 0) --position_;
                break;
            case scan::right:
                if (position_ < text_.size()) ++position_;
                break;
            case scan::home:
                position_ = 0;
                break;
            case scan::end:
                position_ = text_.size();
                break;
            case scan::insert:
                inserting_ = !inserting_;
                break;
            case scan::del:
                if (position_ < text_.size()) text_.erase(position_, 1);
                break;
            default:
                beep();
        }
    }

    void type(char c) {
        if (!inserting_ && position_ < text_.size()) {
            text_[position_++] = c;
        } else if (text_.size() < capacity_) {
            text_.insert(position_++, 1, c);
        } else {
            beep();
        }
    }

    // Writes the line over what was shown, blanks out what it no longer
    // covers, and puts the cursor at the editing position.
    void redraw() {
        const std::size_t width = std::max(text_.size(), shown_);
        for (std::size_t i = 0; i < width; ++i) {
            place_cursor(i);
            print_text_inline(std::string(1, i < text_.size() ? text_[i] : ' '));
        }
        shown_ = text_.size();
        place_cursor(position_);
    }

    // The cursor at a position of the line, the screen scrolled up first
    // when that position lies below the scrolling rows.
    void place_cursor(std::size_t position) {
        const auto offset = static_cast<int>(position) + first_column_ - 1;
        while (row_ + offset / columns_ > last_scrolling_row && row_ > 1 && row_ <= last_scrolling_row) {
            set_cursor(last_scrolling_row, 1);
            print_text("");
            --row_;
        }
        set_cursor(std::min(row_ + offset / columns_, last_scrolling_row + 1), offset % columns_ + 1);
    }

    // Rows 1 to 24 scroll, as text output scrolls them.
    static constexpr int last_scrolling_row = 24;

    int columns_ = 80;
    int row_ = 1;
    int first_column_ = 1;
    std::size_t capacity_ = 0;
    std::string text_;
    std::size_t position_ = 0;
    std::size_t shown_ = 0;
    bool inserting_ = true;
};

// The line as one item, or nothing when more than blanks follows the item.
std::optional<std::string> line_item(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string();
    line.remove_prefix(start);
    std::string_view item;
    std::string_view after;
    if (line.front() == '"') {
        const std::size_t closing = line.find('"', 1);
        item = line.substr(1, closing == std::string_view::npos ? std::string_view::npos : closing - 1);
        if (closing != std::string_view::npos) after = line.substr(closing + 1);
    } else {
        const std::size_t comma = line.find(',');
        item = line.substr(0, comma);
        if (comma != std::string_view::npos) after = line.substr(comma);
        item = item.substr(0, item.find_last_not_of(' ') + 1);
    }
    if (after.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
    return std::string(item);
}

}  // namespace

std::string read_line(std::string_view prompt) {
    struct Reading {
        Reading() { machine().reading_line = true; }
        ~Reading() { machine().reading_line = false; }
    } reading;
    for (;;) {
        print_text_inline(std::string(prompt) + "? ");
        const std::optional<std::string> item = line_item(LineEditor().edit());
        if (item) return *item;
        print_text("");
        print_text("Redo from start");
    }
}

}  // namespace vornlisk
