/*
 * Samples usage at each menu and counts games and duels by comparing machine state from call to
 * call, so a state that lasts over many calls counts once.
 */
#include "reliability/round_observer.h"

#include "data/records.h"
#include "platform/machine.h"
#include "reliability/process_usage.h"

namespace vornlisk::testing {

namespace {

// Counts the moments a condition turns true.
bool turned_on(bool& was, bool now) {
    const bool rising = now && !was;
    was = now;
    return rising;
}

}  // namespace

void RoundObserver::see(const Machine& machine) {
    if (turned_on(pointer_shown_, machine.mouse.pointer_shown()))
        at_menu_.push_back({resident_kb(), peak_resident_kb(), open_file_count()});
    if (turned_on(in_320x200_, machine.display.mode == ScreenMode::Graphics320x200)) ++games_started_;
    // Two deaths in one duel count once; the flag clears when a call sees both damages below 44.
    if (turned_on(someone_dead_, kaldren.damage >= 44 || bryx.damage >= 44)) ++duels_ended_;
}

}  // namespace vornlisk::testing
