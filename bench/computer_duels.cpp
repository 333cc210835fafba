// The computer's strength: headless duels between the computer's levels and
// two reference players, each pairing over seeds 1 to N (each side KALDREN in
// half of them), with wins, draws, the mean duel length and the computer's
// share of the run's time.
//   computer_duels [DUELS_PER_PAIRING [PLAYER]]
// PLAYER (sitter, wanderer, easy, normal, hard) keeps the pairings it is in.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "computer/choice_random.h"
#include "data/duel_numbers.h"
#include "data/records.h"
#include "duel/duel.h"
#include "host/common/computer_input.h"
#include "host/common/duel_controls.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace {

using vornlisk::Duellist;
using vornlisk::Machine;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t ns_per_ms = 1'000'000;
// A duel still undecided after 10 virtual minutes is a draw.
constexpr std::int64_t draw_after_ns = 600'000 * ns_per_ms;
// The reference players press at most as fast as a held key repeats.
constexpr std::int64_t reference_key_interval_ns = 91 * ns_per_ms;

vornlisk::Mage& mage_of(Duellist duellist) {
    return duellist == Duellist::Kaldren ? vornlisk::kaldren : vornlisk::bryx;
}

vornlisk::KeyPress key_of(Duellist duellist, vornlisk::DuelAction action) {
    return vornlisk::duel_control_of(duellist, action)->game_key;
}

// One side of a duel: the keys it presses at the first pacing point of a
// virtual millisecond.
class Player {
public:
    virtual ~Player() = default;
    virtual void step(const Machine& machine, std::vector<vornlisk::KeyPress>& keys) = 0;
};

class ComputerPlayer : public Player {
public:
    ComputerPlayer(Duellist duellist, vornlisk::ComputerLevel level, std::uint64_t seed)
        : input_(duellist == Duellist::Kaldren ? vornlisk::ComputerSeats::Kaldren
                                               : vornlisk::ComputerSeats::Bryx,
                 level, seed) {}
    void step(const Machine& machine, std::vector<vornlisk::KeyPress>& keys) override {
        if (input_.due(machine)) look(machine, keys);
    }

private:
    // Out of line: the call every millisecond stays a comparison.
    [[gnu::noinline]] void look(const Machine& machine, std::vector<vornlisk::KeyPress>& keys) {
        inputs_.clear();
        input_.take_due(machine, inputs_);
        for (const vornlisk::PendingInput& input : inputs_) keys.push_back(input.key);
    }

    vornlisk::ComputerInput input_;
    std::vector<vornlisk::PendingInput> inputs_;
};

// Reads the records as they are now: casts whenever its spell is idle and
// its magic allows; the sitter selects the next spell after every cast and
// stays where it started, the wanderer takes a random step every 250 ms.
class ReferencePlayer : public Player {
public:
    ReferencePlayer(Duellist duellist, bool wanders, std::uint64_t seed)
        : duellist_(duellist), wanders_(wanders), random_(seed) {}
    void step(const Machine& machine, std::vector<vornlisk::KeyPress>& keys) override {
        const std::int64_t now = machine.clock.now_ns();
        const vornlisk::Mage& me = mage_of(duellist_);
        if (wanders_ && now >= next_wander_ns_) {
            next_wander_ns_ = now + 250 * ns_per_ms;
            pending_step_ = true;
        }
        if (now < next_key_ns_) return;
        std::optional<vornlisk::DuelAction> action;
        if (me.shot.active == 0 && me.magic_spent <= vornlisk::most_magic_spent_to_cast) {
            action = vornlisk::DuelAction::Cast;
            select_pending_ = !wanders_;
        } else if (pending_step_) {
            constexpr vornlisk::DuelAction steps[] = {vornlisk::DuelAction::Up, vornlisk::DuelAction::Down,
                                                      vornlisk::DuelAction::Left,
                                                      vornlisk::DuelAction::Right};
            action = steps[random_.below(4)];
            pending_step_ = false;
        } else if (select_pending_) {
            action = vornlisk::DuelAction::NextSpell;
            select_pending_ = false;
        }
        if (!action) return;
        keys.push_back(key_of(duellist_, *action));
        next_key_ns_ = now + reference_key_interval_ns;
    }

private:
    Duellist duellist_;
    bool wanders_;
    vornlisk::ChoiceRandom random_;
    std::int64_t next_key_ns_ = 0;
    std::int64_t next_wander_ns_ = 0;
    bool pending_step_ = false;
    bool select_pending_ = false;
};

// The keys of a duel played before, at the same virtual times: the peer
// that the players' share of the time is measured against.
struct TimedKey {
    std::int64_t at_ns;
    Duellist side;  // whose player pressed it
    vornlisk::KeyPress key;
};
struct TimedKeys {
    std::vector<TimedKey> keys;
};

// FNV-1a over every key of a pairing's duels and its virtual time: a change
// that makes the players press anything else, or at another time, shows.
class KeysDigest {
public:
    void add(const TimedKeys& played) {
        for (const auto& [at_ns, side, key] : played.keys) {
            add_value(static_cast<std::uint64_t>(at_ns));
            add_value(key.character);
            add_value(key.scan_code);
            add_value(key.modifier_only ? 1 : 0);
        }
        add_value(~std::uint64_t{0});  // the end of a duel
    }
    std::uint64_t value() const { return value_; }

private:
    void add_value(std::uint64_t value) {
        for (int byte = 0; byte < 8; ++byte) {
            value_ = (value_ ^ ((value >> (8 * byte)) & 0xff)) * 0x100000001b3ull;
        }
    }
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// Replays the keys of both players, or of one side only.
class ReplayPlayer : public Player {
public:
    ReplayPlayer(const TimedKeys& played, std::optional<Duellist> side) : played_(played), side_(side) {}
    void step(const Machine& machine, std::vector<vornlisk::KeyPress>& keys) override {
        const std::int64_t now = machine.clock.now_ns();
        for (; next_ < played_.keys.size() && played_.keys[next_].at_ns <= now; ++next_)
            if (!side_ || played_.keys[next_].side == *side_) keys.push_back(played_.keys[next_].key);
    }

private:
    const TimedKeys& played_;
    std::optional<Duellist> side_;
    std::size_t next_ = 0;
};

class SilentPlayer : public Player {
public:
    void step(const Machine&, std::vector<vornlisk::KeyPress>&) override {}
};

enum class Kind { Sitter, Wanderer, Easy, Normal, Hard };
const char* name_of(Kind kind) {
    constexpr const char* names[] = {"sitter", "wanderer", "easy", "normal", "hard"};
    return names[static_cast<int>(kind)];
}

std::unique_ptr<Player> make_player(Kind kind, Duellist duellist, std::uint64_t seed) {
    switch (kind) {
        case Kind::Sitter:
            return std::make_unique<ReferencePlayer>(duellist, false, seed);
        case Kind::Wanderer:
            return std::make_unique<ReferencePlayer>(duellist, true, seed);
        case Kind::Easy:
            return std::make_unique<ComputerPlayer>(duellist, vornlisk::ComputerLevel::Easy, seed);
        case Kind::Normal:
            return std::make_unique<ComputerPlayer>(duellist, vornlisk::ComputerLevel::Normal, seed);
        case Kind::Hard:
            break;
    }
    return std::make_unique<ComputerPlayer>(duellist, vornlisk::ComputerLevel::Hard, seed);
}

// Runs the duel: both players' keys at every virtual millisecond, until the
// game-over screen or the draw.
class DuelHost : public vornlisk::Host {
public:
    DuelHost(Player& kaldren_player, Player& bryx_player, TimedKeys* log)
        : players_{&kaldren_player, &bryx_player}, log_(log) {}
    void pace(Machine& machine) override {
        const std::int64_t now = machine.clock.now_ns();
        if (now < next_step_ns_) return;
        next_step_ns_ = (now / ns_per_ms + 1) * ns_per_ms;
        if (machine.display.mode != vornlisk::ScreenMode::Graphics320x200 || now >= draw_after_ns) {
            machine.request_quit();
            return;
        }
        for (const Duellist side : {Duellist::Kaldren, Duellist::Bryx}) {
            keys_.clear();
            players_[side == Duellist::Kaldren ? 0 : 1]->step(machine, keys_);
            for (const vornlisk::KeyPress& key : keys_) {
                machine.key_press(key);
                if (log_ != nullptr) log_->keys.push_back({now, side, key});
            }
        }
    }

private:
    Player* players_[2];
    TimedKeys* log_;
    std::vector<vornlisk::KeyPress> keys_;
    std::int64_t next_step_ns_ = 0;
};

void fill_solid(vornlisk::SpriteBuffer& buffer, int size, std::uint8_t value) {
    buffer.width = buffer.height = static_cast<std::int16_t>(size);
    buffer.pixels.assign(static_cast<std::size_t>(size * size), value);
}

struct Outcome {
    std::optional<Duellist> winner;  // none: a draw
    std::int64_t length_ns = 0;
    Clock::duration run{};
};

// One duel between the two players; log, when given, receives every key.
Outcome run_duel(Player& kaldren_player, Player& bryx_player, std::uint64_t seed, TimedKeys* log) {
    vornlisk::reset_records();
    fill_solid(vornlisk::sprite_set.kaldren_sprite, 48, 0x10);
    fill_solid(vornlisk::sprite_set.bryx_sprite, 48, 0x20);
    for (int kind = 1; kind <= 4; ++kind) fill_solid(vornlisk::sprite_set.spell_sprites[kind], 19, 0x41);
    vornlisk::sprite_index = vornlisk::sprite_file_count - 1;
    DuelHost host(kaldren_player, bryx_player, log);
    Machine machine(host, vornlisk::MachineOptions{});
    // Each seed its own costs and hits.
    machine.random.state = static_cast<std::uint32_t>(seed * 2654435761u % 16777216u);
    vornlisk::MachineScope scope(machine);
    vornlisk::set_screen_mode(vornlisk::ScreenMode::Graphics320x200);
    const Clock::time_point start = Clock::now();
    try {
        vornlisk::start_duel();
    } catch (const vornlisk::ProgramEnd&) {
    }
    Outcome outcome;
    outcome.run = Clock::now() - start;
    outcome.length_ns = machine.clock.now_ns();
    if (vornlisk::kaldren.damage >= vornlisk::full_points)
        outcome.winner = Duellist::Bryx;
    else if (vornlisk::bryx.damage >= vornlisk::full_points)
        outcome.winner = Duellist::Kaldren;
    return outcome;
}

struct Played {
    Outcome outcome;
    Clock::duration replayed{};  // the same duel from its keys, without the players
    // The same duel with the reference player, if any, playing again and
    // the computer's keys replayed: what the computer alone costs.
    Clock::duration computer_replayed{};
    TimedKeys keys;
};

bool is_reference(Kind kind) { return kind == Kind::Sitter || kind == Kind::Wanderer; }

// Each run is timed as the quickest of a few, the duel being short.
constexpr int timed_runs = 3;

Played play_duel(Kind kaldren_kind, Kind bryx_kind, std::uint64_t seed) {
    Played played;
    TimedKeys& log = played.keys;
    for (int run = 0; run < timed_runs; ++run) {
        const std::unique_ptr<Player> kaldren_player = make_player(kaldren_kind, Duellist::Kaldren, seed * 2);
        const std::unique_ptr<Player> bryx_player = make_player(bryx_kind, Duellist::Bryx, seed * 2 + 1);
        log.keys.clear();
        const Outcome outcome = run_duel(*kaldren_player, *bryx_player, seed, &log);
        if (run == 0 || outcome.run < played.outcome.run) played.outcome = outcome;
    }
    const auto check = [&](const Outcome& again) {
        if (again.winner == played.outcome.winner && again.length_ns == played.outcome.length_ns) return;
        std::fprintf(stderr, "computer_duels: the keys of seed %llu do not play the same duel again\n",
                     static_cast<unsigned long long>(seed));
        std::exit(1);
    };
    for (int run = 0; run < timed_runs; ++run) {
        ReplayPlayer replay(log, std::nullopt);
        SilentPlayer silent;
        const Outcome again = run_duel(replay, silent, seed, nullptr);
        check(again);
        if (run == 0 || again.run < played.replayed) played.replayed = again.run;
    }
    played.computer_replayed = played.replayed;
    if (is_reference(kaldren_kind) == is_reference(bryx_kind)) return played;
    for (int run = 0; run < timed_runs; ++run) {
        const Duellist reference_side = is_reference(kaldren_kind) ? Duellist::Kaldren : Duellist::Bryx;
        const Duellist computer_side =
            reference_side == Duellist::Kaldren ? Duellist::Bryx : Duellist::Kaldren;
        const std::unique_ptr<Player> reference =
            make_player(is_reference(kaldren_kind) ? kaldren_kind : bryx_kind, reference_side,
                        reference_side == Duellist::Kaldren ? seed * 2 : seed * 2 + 1);
        ReplayPlayer replay(log, computer_side);
        const Outcome again = reference_side == Duellist::Kaldren
                                  ? run_duel(*reference, replay, seed, nullptr)
                                  : run_duel(replay, *reference, seed, nullptr);
        check(again);
        if (run == 0 || again.run < played.computer_replayed) played.computer_replayed = again.run;
    }
    return played;
}

void play_pairing(Kind first, Kind second, int duels) {
    int first_wins = 0, second_wins = 0, draws = 0;
    double length_sum = 0, longest = 0;
    Clock::duration run{}, replayed{}, computer_replayed{};
    KeysDigest digest;
    for (int seed = 1; seed <= duels; ++seed) {
        // The first plays KALDREN in the odd seeds, BRYX in the even ones.
        const bool first_is_kaldren = seed % 2 == 1;
        const Played played = first_is_kaldren ? play_duel(first, second, static_cast<std::uint64_t>(seed))
                                               : play_duel(second, first, static_cast<std::uint64_t>(seed));
        const Outcome& outcome = played.outcome;
        if (!outcome.winner)
            ++draws;
        else if ((*outcome.winner == Duellist::Kaldren) == first_is_kaldren)
            ++first_wins;
        else
            ++second_wins;
        const double length_s = static_cast<double>(outcome.length_ns) / 1e9;
        length_sum += length_s;
        if (length_s > longest) longest = length_s;
        run += outcome.run;
        replayed += played.replayed;
        computer_replayed += played.computer_replayed;
        digest.add(played.keys);
    }
    // What the players cost: the duel played against the same duel replayed
    // from its keys; what the computer alone costs: against the duel with
    // its keys replayed and the reference player playing as before.
    const auto share = [&run](Clock::duration peer) {
        return 100.0 * static_cast<double>((run - peer).count()) / static_cast<double>(run.count());
    };
    std::printf("| %s | %s | %d | %d | %d | %.1f | %.1f | %.1f%% | %.1f%% |\n", name_of(first),
                name_of(second), first_wins, second_wins, draws, length_sum / duels, longest, share(replayed),
                share(computer_replayed));
    std::fflush(stdout);
    std::fprintf(stderr, "%s against %s: keys %016llx\n", name_of(first), name_of(second),
                 static_cast<unsigned long long>(digest.value()));
}

std::optional<Kind> kind_named(const char* name) {
    for (const Kind kind : {Kind::Sitter, Kind::Wanderer, Kind::Easy, Kind::Normal, Kind::Hard})
        if (std::string(name) == name_of(kind)) return kind;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const int duels = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::optional<Kind> only = argc > 2 ? kind_named(argv[2]) : std::nullopt;
    if (duels < 1 || duels > 100000 || argc > 3 || (argc > 2 && !only)) {
        std::fputs(
            "usage: computer_duels [DUELS_PER_PAIRING, 1 to 100000 [sitter|wanderer|easy|normal|hard]]\n",
            stderr);
        return 2;
    }
    std::printf("%d duels per pairing, seeds 1 to %d, each side KALDREN in half of them\n\n", duels, duels);
    std::puts(
        "| Player | Against | Wins | Losses | Draws | Mean length (s) | Longest (s) | Players' time | "
        "Computer's "
        "time |");
    std::puts("|---|---|---|---|---|---|---|---|---|");
    const std::pair<Kind, Kind> pairings[] = {
        {Kind::Hard, Kind::Sitter},     {Kind::Hard, Kind::Wanderer}, {Kind::Hard, Kind::Normal},
        {Kind::Hard, Kind::Easy},       {Kind::Normal, Kind::Easy},   {Kind::Normal, Kind::Sitter},
        {Kind::Normal, Kind::Wanderer}, {Kind::Easy, Kind::Sitter},   {Kind::Easy, Kind::Wanderer},
        {Kind::Hard, Kind::Hard},       {Kind::Normal, Kind::Normal}, {Kind::Easy, Kind::Easy},
    };
    for (const auto& [first, second] : pairings)
        if (!only || first == *only || second == *only) play_pairing(first, second, duels);
    return 0;
}
