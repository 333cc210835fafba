/*
 * Gives the game its keys as strings and its waits for a key, pacing the installed machine so that
 * the host can deliver input meanwhile.
 */
#include "platform/keyboard.h"

#include "platform/machine.h"

namespace vornlisk {

namespace {

std::string key_text(const KeyPress& key) {
    if (key.character != 0) return std::string(1, static_cast<char>(key.character));
    return std::string{'\0', static_cast<char>(key.scan_code)};
}

}  // namespace

std::string poll_key() {
    Machine& m = machine();
    // Pacing comes before the take, so a key the host delivers in this pass is returned at once.
    m.pace(m.loop_pass_ns());
    const auto key = m.keyboard.take();
    return key ? key_text(*key) : std::string();
}

std::string to_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

void wait_key_or_seconds(std::int32_t seconds) {
    Machine& m = machine();
    const std::uint64_t presses_before = m.keyboard.presses();
    // Compares the press count, not the buffer: keys already waiting don't end the wait, but a
    // lone modifier does.
    const auto key_pressed = [&] { return m.keyboard.presses() != presses_before; };
    if (seconds <= 0) {  // a negative count, like 0, sets no time limit
        while (!key_pressed()) m.pace(Machine::wait_step_ns);
        return;
    }
    // 18 ticks a second plus a fifth of a tick, rounded: 2 seconds are 36 ticks.
    const std::int64_t limit_ticks = 18LL * seconds + (seconds + 2) / 5;
    // For 3 seconds the limit is 54 + 5 / 5 = 55 ticks from the present one.
    const std::int64_t end_tick = m.clock.ticks_elapsed() + limit_ticks;
    while (!key_pressed() && m.clock.ticks_elapsed() < end_tick) m.pace(Machine::wait_step_ns);
}

}  // namespace vornlisk
