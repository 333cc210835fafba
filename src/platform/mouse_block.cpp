/*
 * Loads the game's 64-byte block into the installed machine's mouse driver, runs its routines by
 * entry offset and reads its state words straight from the same bytes.
 */
#include "platform/machine.h"
#include "platform/mouse.h"

namespace vornlisk {

namespace {

constexpr std::uint16_t install_entry = 6;
constexpr std::uint16_t reset_entry = 30;
constexpr std::uint16_t show_pointer_entry = 52;
constexpr std::uint16_t hide_pointer_entry = 58;

constexpr std::size_t x_word = 0, y_word = 2, buttons_word = 4;

std::int16_t block_word(std::size_t offset) {
    const auto& block = machine().mouse.block;
    // The low byte comes first: 0x40 followed by 0x01 gives 0x0140, or 320. The cast makes the
    // word signed, so 0xFFFF reads as -1.
    return static_cast<std::int16_t>(block[offset] | block[offset + 1] << 8);
}

}  // namespace

void load_mouse_block(const std::array<std::uint8_t, 64>& bytes) { machine().mouse.block = bytes; }

void mouse_install() { machine().mouse.run_block(install_entry); }
void mouse_reset() { machine().mouse.run_block(reset_entry); }
void mouse_show_pointer() { machine().mouse.run_block(show_pointer_entry); }
void mouse_hide_pointer() { machine().mouse.run_block(hide_pointer_entry); }

std::int16_t mouse_x() { return block_word(x_word); }
std::int16_t mouse_y() { return block_word(y_word); }
std::int16_t mouse_buttons() { return block_word(buttons_word); }

}  // namespace vornlisk
