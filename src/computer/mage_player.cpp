#include "computer/mage_player.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "data/duel_numbers.h"

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
// Magic spent this low would soon go to waste: the returns stop at 0.
constexpr int plentiful_magic_spent = 6;
// Without a cast for this long it casts and closes in whatever comes:
// a duel between two careful mages still ends.
constexpr std::int64_t patience_ns = 3000 * ns_per_ms;
// Without a hit on either side for this long, it closes in whatever comes.
constexpr std::int64_t stalemate_ns = 4000 * ns_per_ms;
// The margin over its own reaction and key interval that a spell's flight
// must leave for it to step aside in time.
constexpr std::int64_t dodge_margin_ns = 60 * ns_per_ms;
// The longest dodge it plans, in keys.
constexpr int longest_dodge = 5;
// A mage's corner keeps the remainder of its start modulo 10; the two
// columns closest to another mage's are 5 pixels off.
constexpr int nearest_columns = 5;

constexpr std::array<MageKey, 4> moves{MageKey::Left, MageKey::Right, MageKey::Up, MageKey::Down};

// The bounds of a corner with these remainders: 25 to 265 or 20 to 270
// across, 20 to 150 or 25 to 145 down.
struct Range {
    int low, high;
};
Range columns_of(Corner corner) { return corner.x % 10 == 5 ? Range{25, 265} : Range{20, 270}; }
Range rows_of(Corner corner) { return corner.y % 10 == 0 ? Range{20, 150} : Range{25, 145}; }

int room_around(Corner corner) {
    const Range across = columns_of(corner), down = rows_of(corner);
    return std::min(
        {corner.x - across.low, across.high - corner.x, corner.y - down.low, down.high - corner.y});
}

bool same_flight(const SpellShot& a, const SpellShot& b) {
    return a.target_x == b.target_x && a.target_y == b.target_y && a.slope == b.slope &&
           a.intercept == b.intercept;
}

Corner corner_of(const Mage& mage) { return {mage.x, mage.y}; }

// The records as far as a judgement goes: where a spell in flight is along
// its flight, and the counters, change nothing that was judged.
bool same_for_judging(const Mage& a, const Mage& b) {
    const SpellShot &s = a.shot, &t = b.shot;
    return a.x == b.x && a.y == b.y && a.selected_spell == b.selected_spell && a.damage == b.damage &&
           a.magic_spent == b.magic_spent && a.cast_request == b.cast_request && s.active == t.active &&
           s.target_x == t.target_x && s.target_y == t.target_y && s.slope == t.slope &&
           s.intercept == t.intercept && s.kind == t.kind;
}
bool same_judgement(const DuelRecords& a, const DuelRecords& b) {
    return same_for_judging(a.kaldren, b.kaldren) && same_for_judging(a.bryx, b.bryx);
}

// How long an idle judgement holds at the most.
constexpr std::int64_t idle_look_ns = 50 * ns_per_ms;

// The key that takes a corner a step towards a coordinate delta away.
std::optional<MageKey> toward(int delta, MageKey increase, MageKey decrease) {
    if (delta >= start_move_step) return increase;
    if (delta <= -start_move_step) return decrease;
    return std::nullopt;
}

}  // namespace

MagePlayer::MagePlayer(Side side, ComputerLevel level, std::int64_t loop_pass_ns, std::uint64_t seed)
    : side_(side),
      traits_(traits_of(level)),
      pass_ns_(loop_pass_ns),
      key_interval_ns_((1000 + traits_.keys_per_second - 1) / traits_.keys_per_second * ns_per_ms),
      random_(seed) {
    const std::int64_t step_ns = start_spell_interval * pass_ns_;
    const std::int64_t needed_ns = traits_.reaction_ms * ns_per_ms + key_interval_ns_ + dodge_margin_ns;
    const std::int64_t columns = (needed_ns + step_ns - 1) / step_ns;
    // The distances between two corners end in 5.
    safe_columns_ = (columns + 4) / 10 * 10 + 5;
}

void MagePlayer::forget_duel() {
    keys_.clear();
    idle_since_.reset();
    next_key_ns_ = 0;
    last_cast_ns_ = -1;
    damage_seen_ = -1;
    selected_since_cast_ = true;
    judged_shot_.reset();
}

std::optional<MageKey> MagePlayer::decide(std::int64_t now_ns, std::int64_t seen_ns,
                                          const DuelRecords& seen) {
    if (now_ns < next_key_ns_) return std::nullopt;
    if (idle_since_ && now_ns < idle_until_ns_ && same_judgement(*idle_since_, seen)) return std::nullopt;
    // The keys pressed before the records were copied show in them.
    std::erase_if(keys_, [seen_ns](const TimedKey& key) { return key.at_ns < seen_ns; });
    if (last_cast_ns_ < 0) last_cast_ns_ = now_ns;  // the duel's start counts as a cast for patience
    if (const auto damage = static_cast<std::int16_t>(seen.kaldren.damage + seen.bryx.damage);
        damage != damage_seen_) {
        damage_seen_ = damage;
        last_hit_ns_ = now_ns;
    }
    const Mage& me = side_ == Side::Kaldren ? seen.kaldren : seen.bryx;
    const Mage& them = side_ == Side::Kaldren ? seen.bryx : seen.kaldren;
    Corner here = corner_of(me);
    for (const TimedKey& key : keys_) here = moved_corner(here, key.key);
    const std::int64_t passes_to_step = std::max<std::int64_t>(1, start_spell_interval - seen.spell_passes);
    const std::int64_t passes_to_regen = std::max<std::int64_t>(1, start_regen_interval - seen.regen_passes);
    Judged judged{me,
                  them,
                  here,
                  corner_of(them),
                  {seen_ns + passes_to_step * pass_ns_, start_spell_interval * pass_ns_},
                  now_ns,
                  seen_ns,
                  seen_ns + passes_to_regen * pass_ns_,
                  std::nullopt};
    judged.standing_hit_ns = hit_time(them.shot, judged.clock, course_of(judged, {}));
    const std::optional<MageKey> key = choose(judged);
    if (!key) {
        idle_since_ = seen;
        idle_until_ns_ = now_ns + idle_look_ns;
        return std::nullopt;
    }
    idle_since_.reset();
    keys_.push_back({now_ns, *key});
    next_key_ns_ = now_ns + key_interval_ns_;
    if (*key == MageKey::Cast) {
        last_cast_ns_ = now_ns;
        selected_since_cast_ = false;
    } else if (*key == MageKey::NextSpell) {
        selected_since_cast_ = true;
    }
    return key;
}

std::optional<MageKey> MagePlayer::choose(const Judged& judged) {
    if (const auto key = dodge(judged)) return key;
    if (casts_now(judged)) return MageKey::Cast;
    const bool impatient =
        judged.now_ns - last_cast_ns_ > patience_ns || judged.now_ns - last_hit_ns_ > stalemate_ns;
    const std::int64_t response_ns = traits_.reaction_ms * ns_per_ms + key_interval_ns_;
    const bool close_in =
        may_cast_soon(judged) && (impatient || !they_may_cast_by(judged, judged.now_ns + response_ns));
    if (const auto key = position(judged, close_in)) return key;
    if (!selected_since_cast_) return MageKey::NextSpell;
    return std::nullopt;
}

Course MagePlayer::course_of(const Judged& judged, std::span<const TimedKey> planned) const {
    return Course{corner_of(judged.me), keys_, planned};
}

std::optional<MageKey> MagePlayer::dodge(const Judged& judged) {
    const SpellShot& shot = judged.them.shot;
    if (shot.active == 0) {
        judged_shot_.reset();
        return std::nullopt;
    }
    if (!judged_shot_ || !same_flight(*judged_shot_, shot)) {
        judged_shot_ = shot;
        shot_misjudged_ = random_.unit() < traits_.misjudged_dodges;
        misjudged_key_pressed_ = false;
    }
    const std::optional<std::int64_t> hit = judged.standing_hit_ns;
    if (!hit || *hit < judged.now_ns) return std::nullopt;
    if (shot_misjudged_) {
        // One step, in any direction, and then no more heed of this spell.
        if (misjudged_key_pressed_) return std::nullopt;
        misjudged_key_pressed_ = true;
        return moves[static_cast<std::size_t>(random_.below(static_cast<int>(moves.size())))];
    }
    std::array<TimedKey, longest_dodge> plan{};
    std::optional<MageKey> best;
    int best_room = -1;
    std::int64_t latest_hit_ns = *hit;
    std::optional<MageKey> latest;
    for (int keys = 1; keys <= longest_dodge && !best; ++keys) {
        for (const MageKey move : moves) {
            for (int i = 0; i < keys; ++i)
                plan[static_cast<std::size_t>(i)] = {judged.now_ns + i * key_interval_ns_, move};
            const auto planned = std::span<const TimedKey>(plan.data(), static_cast<std::size_t>(keys));
            const std::optional<std::int64_t> plan_hit =
                hit_time(shot, judged.clock, course_of(judged, planned));
            if (!plan_hit) {
                Corner end = judged.here;
                for (int i = 0; i < keys; ++i) end = moved_corner(end, move);
                // Of two ways out with as much room, either: its seed picks.
                const int room = room_around(end);
                if (room > best_room || (room == best_room && random_.below(2) == 0)) {
                    best_room = room;
                    best = move;
                }
            } else if (*plan_hit > latest_hit_ns) {
                latest_hit_ns = *plan_hit;
                latest = move;
            }
        }
    }
    return best ? best : latest;
}

bool MagePlayer::casts_now(const Judged& judged) const {
    const bool cast_pending =
        std::any_of(keys_.begin(), keys_.end(), [](const TimedKey& key) { return key.key == MageKey::Cast; });
    if (judged.me.shot.active != 0 || cast_pending || judged.me.magic_spent > most_magic_spent_to_cast)
        return false;
    const std::int64_t flight_ns = std::abs(judged.there.x - judged.here.x) * judged.clock.step_ns;
    return flight_ns <= traits_.close_flight_ms * ns_per_ms ||
           judged.me.magic_spent <= plentiful_magic_spent || judged.now_ns - last_cast_ns_ > patience_ns;
}

// Its spell ends and its magic allows a cast within the time it takes to close in.
bool MagePlayer::may_cast_soon(const Judged& judged) const {
    const std::int64_t soon_ns = judged.now_ns + traits_.reaction_ms * ns_per_ms;
    if (arrival_time(judged.me.shot, judged.clock) > soon_ns) return false;
    int magic_spent = judged.me.magic_spent;
    if (judged.next_regen_ns <= soon_ns) magic_spent -= magic_regained;
    return magic_spent <= most_magic_spent_to_cast;
}

bool MagePlayer::they_may_cast_by(const Judged& judged, std::int64_t time_ns) const {
    const SpellShot& shot = judged.them.shot;
    std::int64_t free_ns = arrival_time(shot, judged.clock);
    if (const auto hit = judged.standing_hit_ns) free_ns = std::min(free_ns, *hit);
    if (free_ns > time_ns) return false;
    int magic_spent = judged.them.magic_spent;
    const std::int64_t regen_ns = start_regen_interval * pass_ns_;
    for (std::int64_t at = judged.next_regen_ns; at <= time_ns; at += regen_ns) magic_spent -= magic_regained;
    return magic_spent <= most_magic_spent_to_cast;
}

bool MagePlayer::hit_by_moving(const Judged& judged, MageKey key) const {
    if (judged.them.shot.active == 0) return false;
    const TimedKey planned{judged.now_ns, key};
    const auto hit = hit_time(judged.them.shot, judged.clock, course_of(judged, {&planned, 1}));
    return hit && *hit >= judged.now_ns;
}

std::optional<MageKey> MagePlayer::position(const Judged& judged, bool close_in) {
    const Range across = columns_of(judged.here), down = rows_of(judged.here);
    const auto within = [&across](int x) { return x >= across.low && x <= across.high; };
    int target_x = judged.here.x;
    const int apart = std::abs(judged.here.x - judged.there.x);
    const int side = judged.here.x >= judged.there.x ? 1 : -1;
    if (close_in) {
        target_x = judged.there.x + side * nearest_columns;
        if (!within(target_x)) target_x = judged.there.x - side * nearest_columns;
    } else if (apart != safe_columns_) {
        const int near_x = judged.there.x + side * static_cast<int>(safe_columns_);
        const int far_x = judged.there.x - side * static_cast<int>(safe_columns_);
        target_x = within(near_x) ? near_x : within(far_x) ? far_x : (side > 0 ? across.high : across.low);
    }
    // The one above keeps near the top, the one below near the bottom,
    // with a step of room to dodge.
    const int target_y =
        judged.here.y <= judged.there.y ? down.low + start_move_step : down.high - start_move_step;
    const std::array<std::optional<MageKey>, 2> wanted{
        toward(target_x - judged.here.x, MageKey::Right, MageKey::Left),
        toward(target_y - judged.here.y, MageKey::Down, MageKey::Up)};
    for (const auto& key : wanted)
        if (key && !hit_by_moving(judged, *key)) return key;
    return std::nullopt;
}

}  // namespace vornlisk
