/*
 * Builds and runs a scripted duel for the tests. The constructor prepares fresh records,
 * one-colour sprites and the screen mode; the scheduling calls turn pass numbers into times on the
 * test host; and run plays the duel until it returns or is stopped. Everything must be scheduled
 * before run, and snapshots hold no duel state until then.
 */
#include "duel/duel_script.h"

#include <utility>

#include "data/records.h"
#include "flow/new_game.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace vornlisk::testing {

namespace {

constexpr std::int64_t pass_ns = 250'000;  // one poll_key at speed 100

void fill_solid(SpriteBuffer& buffer, int size, std::uint8_t value) {
    buffer.width = static_cast<std::int16_t>(size);
    buffer.height = static_cast<std::int16_t>(size);
    buffer.pixels.assign(static_cast<std::size_t>(size * size), value);
}

}  // namespace

int DuelSnapshot::pixel(int x, int y) const {
    // Pixels are stored row by row: at width 320, (5, 2) is index 645. An index past the picture
    // throws, but an x beyond the width silently reads from the next row.
    return display.picture.at(static_cast<std::size_t>(y * display.geometry().width + x));
}

DuelScript::DuelScript() {
    // Must come first, since it also empties sprite_set and would wipe the fixture pictures.
    reset_records();
    fill_solid(sprite_set.kaldren_sprite, 48, kaldren_pixel);
    fill_solid(sprite_set.bryx_sprite, 48, bryx_pixel);
    for (int kind = 1; kind <= 4; ++kind) fill_solid(sprite_set.spell_sprites[kind], 19, spell_pixel(kind));
    // The sprite loading leaves this mode in force.
    set_screen_mode(ScreenMode::Graphics320x200);
}

void DuelScript::key_at_pass(std::int64_t pass, KeyPress key) {
    test_machine.host.at_ns(pass * pass_ns, [key](Machine& m) { m.key_press(key); });
}

void DuelScript::key_at_pass(std::int64_t pass, char character) { key_at_pass(pass, char_key(character)); }

void DuelScript::at_pass(std::int64_t pass, std::function<void()> action) {
    test_machine.host.at_ns(pass * pass_ns, [action = std::move(action)](Machine&) { action(); });
}

const DuelSnapshot& DuelScript::snapshot_at_pass(std::int64_t pass) {
    // A deque keeps references to its elements valid when it grows at the end. The caller and the
    // scheduled action both hold one, which a vector could leave dangling at the next snapshot.
    DuelSnapshot& snapshot = snapshots_.emplace_back();
    test_machine.host.at_ns(pass * pass_ns, [&snapshot](Machine& m) {
        snapshot.display = m.display;
        snapshot.kaldren = kaldren;
        snapshot.bryx = bryx;
    });
    return snapshot;
}

std::optional<ExitStatus> DuelScript::run() {
    test_machine.host.idle_limit_ns = pass_ns;
    return run_until_end([] { duel_then_game_over(); });
}

KeyPress right_arrow() { return extended_key(scan::right); }
KeyPress left_arrow() { return extended_key(scan::left); }
KeyPress up_arrow() { return extended_key(scan::up); }
KeyPress down_arrow() { return extended_key(scan::down); }
KeyPress enter_key() { return char_key('\r'); }

}  // namespace vornlisk::testing
