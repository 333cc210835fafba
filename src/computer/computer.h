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

    bool plays(Side side) const;
    // The demo: both mages, the menu and the play-again question.
    bool plays_demo() const { return setup_.seats == ComputerSeats::Both; }

    // The host's look at now_ns; appends what the computer presses now.
    void step(std::int64_t now_ns, const Sight& sight, std::vector<ComputerPress>& presses);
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
    struct Seen {
        std::int64_t at_ms = -1;
        Sight sight;
    };
    // The copy of that millisecond, null when the host did not look then.
    const Seen* seen_at(std::int64_t ms) const;
    std::size_t slot_of(std::int64_t ms) const;
    void play_demo(std::int64_t now_ns, Screen screen, std::vector<ComputerPress>& presses);

    ComputerSetup setup_;
    std::int64_t reaction_ms_;
    // The copies of the last reaction_ms, one a look: the copy of now goes
    // where the one just judged from was, which is still in the cache.
    std::vector<Seen> seen_;
    std::array<std::optional<MagePlayer>, 2> mages_;
    bool duel_on_ = false;
    Screen screen_ = Screen::Other;
    std::int64_t screen_since_ns_ = 0;
    bool screen_answered_ = false;  // clicked or answered, or a person typed first
};

}  // namespace vornlisk
