/*
 * Folds the state that both machines must share into one FnvHash, value by value in a fixed order.
 * The order is part of the result, so both sides must run the same sequence. Lockstep calls it
 * once per virtual second, after due input is delivered, and compares the results.
 */
#include "host/net/game_hash.h"

#include "data/records.h"
#include "host/net/fnv_hash.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {

// Fields go in one by one, so padding and fields not listed here can't change the hash.
void add_mage(FnvHash& hash, const Mage& mage) {
    for (const std::int16_t value :
         {mage.x, mage.y, mage.selected_spell, mage.damage, mage.magic_spent, mage.cast_request,
          mage.shot.active, mage.shot.x, mage.shot.y, mage.shot.target_x, mage.shot.target_y, mage.shot.kind})
        hash.add_number(value);
    // Raw bytes: these must match bit for bit, not merely compare equal.
    hash.add(&mage.shot.slope, sizeof mage.shot.slope);
    hash.add(&mage.shot.intercept, sizeof mage.shot.intercept);
}

}  // namespace

std::uint64_t game_state_hash(const Machine& machine) {
    FnvHash hash;
    const DisplayState& display = machine.display;
    hash.add_number(static_cast<int>(display.mode));
    hash.add(display.picture.data(), display.picture.size());
    for (const Rgb& colour : display.palette) {
        const std::uint8_t parts[] = {colour.r, colour.g, colour.b};
        hash.add(parts, sizeof parts);
    }
    for (const DisplayState::TextCell& cell : display.text_cells) {
        const std::uint8_t parts[] = {cell.character, cell.colour};
        hash.add(parts, sizeof parts);
    }
    hash.add_number(display.cursor_row);
    hash.add_number(display.cursor_column);
    hash.add_number(machine.random.state);
    hash.add_number(machine.keyboard.size());
    hash.add_number(machine.keyboard.presses());
    hash.add_number(machine.mouse.pointer_x());
    hash.add_number(machine.mouse.pointer_y());
    hash.add_number(machine.mouse.pointer_shown() ? 1 : 0);
    // Both records are globals, not part of machine.
    add_mage(hash, kaldren);
    add_mage(hash, bryx);
    return hash.value();
}

}  // namespace vornlisk
