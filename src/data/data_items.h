#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornlisk {

// The program's fixed data as one ordered list of items with one reading
// position: the 64 mouse-block bytes, the tune's row count and rows, and the
// six sprite file names, in that order.
class DataItemStream {
public:
    static constexpr std::size_t sprite_list_position = 170;  // item 171, 0-based

    std::int16_t take_integer();
    float take_number();
    std::string take_text();
    void rewind() { position_ = 0; }
    void move_to_sprite_list() { position_ = sprite_list_position; }
    std::size_t position() const { return position_; }  // 0-based

private:
    std::size_t position_ = 0;
};

}  // namespace vornlisk
