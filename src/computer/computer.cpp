/*
 * Turns the host's looks at the game into key presses. Each look's copy of the records goes into a
 * ring, and judge hands the mages the copy from reaction_ms_ ago, so they decide now from an older
 * duel. A change of screen restarts the timer and clears the answered flag that hold back the
 * demo's presses.
 */
#include "computer/computer.h"

namespace vornlisk {

// At 250 ms and a look every 5 ms the ring has 51 slots, so the copy from 250 ms ago survives the
// writing of the newest.
Computer::Computer(const ComputerSetup& setup)
    : setup_(setup),
      reaction_ms_(traits_of(setup.level).reaction_ms),
      seen_(static_cast<std::size_t>(reaction_ms_ / look_interval_ms + 1)) {
    // Each mage has its own choices from the one seed.
    if (plays(Side::Kaldren))
        mages_[0].emplace(Side::Kaldren, setup.level, setup.loop_pass_ns, setup.seed * 2);
    if (plays(Side::Bryx)) mages_[1].emplace(Side::Bryx, setup.level, setup.loop_pass_ns, setup.seed * 2 + 1);
}

const Computer::Seen* Computer::seen_at(std::int64_t ms) const {
    // After a gap the slot may hold another time's copy, hence the check.
    const Seen& seen = seen_[slot_of(ms)];
    return seen.at_ms == ms ? &seen : nullptr;
}

void Computer::judge(std::int64_t now_ns, const Sight& sight, std::vector<ComputerPress>& presses) {
    const std::int64_t now_ms = now_ns / ns_per_ms;
    if (sight.screen != screen_) {
        screen_ = sight.screen;
        screen_since_ns_ = now_ns;
        screen_answered_ = false;
    }
    if (plays_demo()) play_demo(now_ns, sight.screen, presses);

    // It presses the duel's keys only while the duel is on the screen, and
    // judges only from records of the duel it is in.
    if (sight.screen != Screen::Duel) {
        if (duel_on_)
            for (auto& mage : mages_)
                if (mage) mage->forget_duel();
        duel_on_ = false;
        return;
    }
    duel_on_ = true;
    // Before reaction_ms_ has passed, the time looked up would be negative, and slot_of would cast
    // a negative remainder to a huge index.
    if (now_ms < reaction_ms_ || !any_may_press(now_ns)) return;
    const Seen* seen = seen_at(now_ms - reaction_ms_);
    if (seen == nullptr || seen->sight.screen != Screen::Duel || seen->at_ms < screen_since_ns_ / ns_per_ms)
        return;
    for (std::size_t i = 0; i < mages_.size(); ++i) {
        if (!mages_[i]) continue;
        if (const auto key = mages_[i]->decide(now_ns, seen->at_ms * ns_per_ms, seen->sight.records))
            presses.push_back({ComputerPress::Kind::MageKey, i == 0 ? Side::Kaldren : Side::Bryx, *key});
    }
}

void Computer::person_typed(std::int64_t /*now_ns*/) {
    // The demo then leaves the question alone until the screen changes.
    if (screen_ == Screen::PlayAgain) screen_answered_ = true;
}

void Computer::play_demo(std::int64_t now_ns, Screen screen, std::vector<ComputerPress>& presses) {
    if (screen_answered_ || now_ns - screen_since_ns_ < demo_wait_ns) return;
    if (screen == Screen::Menu) {
        presses.push_back({ComputerPress::Kind::ClickNewGame, Side::Kaldren, MageKey::Cast});
        screen_answered_ = true;
    } else if (screen == Screen::PlayAgain) {
        presses.push_back({ComputerPress::Kind::AnswerYes, Side::Kaldren, MageKey::Cast});
        screen_answered_ = true;
    }
}

}  // namespace vornlisk
