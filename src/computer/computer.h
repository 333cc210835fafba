#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "computer/computer_level.h"
#include "computer/duel_sight.h"
#include "computer/mage_player.h"

namespace vornlisk {

struct ComputerSetup {
    ComputerSeats seats = ComputerSeats::None;
    ComputerLevel level = ComputerLevel::Normal;
    std::uint64_t seed = 1;
    std::int64_t loop_pass_ns = 250'000;  // one pass of the duel loop at the machine's speed
};

// One thing the computer does: a key of a mage it plays, or in the demo
// (both mages) a click on New Game or a yes to the play-again question.
struct ComputerPress {
    enum class Kind : std::uint8_t { MageKey, ClickNewGame, AnswerYes };
    Kind kind = Kind::MageKey;
    Side side = Side::Kaldren;
    MageKey key = MageKey::Cast;
    bool operator==(const ComputerPress&) const = default;
};

// The computer beside the game. The host gives it a copy of the records at
// the first pacing point of every virtual millisecond; it judges the duel
// from the copy of reaction_ms ago and says what it presses now, which the
// host delivers as it would a person's input.
class Computer {
public:
    explicit Computer(const ComputerSetup& setup);

    bool plays(Side side) const {
        return setup_.seats == ComputerSeats::Both ||
               setup_.seats == (side == Side::Kaldren ? ComputerSeats::Kaldren : ComputerSeats::Bryx);
    }
    // The demo: both mages, the menu and the play-again question.
    bool plays_demo() const { return setup_.seats == ComputerSeats::Both; }

    // The host's look at now_ns; appends what the computer presses now.
    void step(std::int64_t now_ns, const Sight& sight, std::vector<ComputerPress>& presses) {
        if (Sight* copy = sight_to_fill(now_ns)) {
            *copy = sight;
            act(now_ns, presses);
        }
    }
    // The same look in two parts, for a host that copies the records in
    // place: where the copy of now_ns goes (null when it does not look
    // then), and, once the host has filled it, what the computer presses.
    Sight* sight_to_fill(std::int64_t now_ns) {
        const std::int64_t now_ms = now_ns / ns_per_ms;
        if (now_ms % look_interval_ms != 0) return nullptr;
        // One look after another takes the next slot; after a gap, its own.
        if (now_ms == seen_[now_slot_].at_ms + look_interval_ms)
            now_slot_ = now_slot_ + 1 == seen_.size() ? 0 : now_slot_ + 1;
        else
            now_slot_ = slot_of(now_ms);
        seen_[now_slot_].at_ms = now_ms;
        return &seen_[now_slot_].sight;
    }
    void act(std::int64_t now_ns, std::vector<ComputerPress>& presses) {
        // Most looks: the duel goes on and no key is due, so the copy is all.
        if (seen_[now_slot_].sight.screen == Screen::Duel && screen_ == Screen::Duel && duel_on_ &&
            !plays_demo() && !any_may_press(now_ns))
            return;
        judge(now_ns, seen_[now_slot_].sight, presses);
    }
    // A person pressed a key at now_ns: the play-again question is theirs.
    void person_typed(std::int64_t now_ns);

    // How long the demo waits on the menu and the question.
    static constexpr std::int64_t demo_wait_ns = 3'000'000'000;
    // It looks and acts every few milliseconds of virtual time: quick
    // enough for a duel whose spells take a tenth of a second and more,
    // and a small share of the game's own work. The reactions are whole
    // multiples of it, so that it sees the records of exactly then.
    static constexpr std::int64_t look_interval_ms = 5;

private:
    static constexpr std::int64_t ns_per_ms = 1'000'000;
    struct Seen {
        std::int64_t at_ms = -1;
        Sight sight;
    };
    // The copy of that millisecond, null when the host did not look then.
    const Seen* seen_at(std::int64_t ms) const;
    std::size_t slot_of(std::int64_t ms) const {
        return static_cast<std::size_t>(ms / look_interval_ms % static_cast<std::int64_t>(seen_.size()));
    }
    // Most looks fall within its key interval: the copy of then is not read.
    bool any_may_press(std::int64_t now_ns) const {
        return (plays(Side::Kaldren) && now_ns >= mages_[0]->next_key_ns()) ||
               (plays(Side::Bryx) && now_ns >= mages_[1]->next_key_ns());
    }
    void judge(std::int64_t now_ns, const Sight& sight, std::vector<ComputerPress>& presses);
    void play_demo(std::int64_t now_ns, Screen screen, std::vector<ComputerPress>& presses);

    // What every look reads comes first, together.
    ComputerSetup setup_;
    std::int64_t reaction_ms_;
    // The copies of the last reaction_ms, one a look: the copy of now goes
    // where the one just judged from was, which is still in the cache.
    std::vector<Seen> seen_;
    std::size_t now_slot_ = 0;
    bool duel_on_ = false;
    Screen screen_ = Screen::Other;
    bool screen_answered_ = false;  // clicked or answered, or a person typed first
    std::int64_t screen_since_ns_ = 0;
    std::array<std::optional<MagePlayer>, 2> mages_;  // as plays() says
};

}  // namespace vornlisk
