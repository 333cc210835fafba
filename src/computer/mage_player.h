#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "computer/choice_random.h"
#include "computer/computer_level.h"
#include "computer/duel_sight.h"
#include "computer/shot_path.h"

namespace vornlisk {

// The computer's judgement of the duel for one mage. It sees the records
// as they were some time ago (the caller keeps them back), remembers the
// keys it pressed itself since, and presses at most keys_per_second keys.
class MagePlayer {
public:
    MagePlayer(Side side, ComputerLevel level, std::int64_t loop_pass_ns, std::uint64_t seed);

    // The key to press at now_ns, judged from the records as they were at
    // seen_ns, or nothing.
    std::optional<MageKey> decide(std::int64_t now_ns, std::int64_t seen_ns, const DuelRecords& seen);
    // A duel is over or a new one begins: what it pressed belongs to the old one.
    void forget_duel();
    // No key before this time: the rate of its level.
    std::int64_t next_key_ns() const { return next_key_ns_; }

private:
    struct Judged {
        const Mage& me;
        const Mage& them;
        Corner here;  // its corner now, from the records and its keys since
        Corner there;
        SpellClock clock;
        std::int64_t now_ns;
        std::int64_t seen_ns;
        std::int64_t next_regen_ns;
        // When the other's spell in flight hits it if it presses nothing more.
        std::optional<std::int64_t> standing_hit_ns;
    };
    std::optional<MageKey> choose(const Judged& judged);
    std::optional<MageKey> dodge(const Judged& judged);
    std::optional<MageKey> position(const Judged& judged, bool close_in);
    bool casts_now(const Judged& judged) const;
    bool may_cast_soon(const Judged& judged) const;
    bool they_may_cast_by(const Judged& judged, std::int64_t time_ns) const;
    bool hit_by_moving(const Judged& judged, MageKey key) const;
    Course course_of(const Judged& judged, std::span<const TimedKey> planned) const;

    // First: the computer asks it at every look.
    std::int64_t next_key_ns_ = 0;
    Side side_;
    LevelTraits traits_;
    std::int64_t pass_ns_;
    std::int64_t key_interval_ns_;
    std::int64_t safe_columns_;  // far enough to see a spell come and step aside
    ChoiceRandom random_;
    std::vector<TimedKey> keys_;  // pressed since the records it last saw
    std::int64_t last_cast_ns_ = -1;
    // When a spell last hit either mage: a duel where nothing hits for long
    // is closed in on whatever comes.
    std::int16_t damage_seen_ = -1;
    std::int64_t last_hit_ns_ = 0;
    bool selected_since_cast_ = true;
    // Judging is the costly part: after a look that found nothing to do, it
    // looks again only when a mage changed (a spell's progress along the
    // same flight aside) or after a while.
    std::optional<DuelRecords> idle_since_;
    std::int64_t idle_until_ns_ = 0;
    // The spell coming at it that it has already judged, and how.
    std::optional<SpellShot> judged_shot_;
    bool shot_misjudged_ = false;
    bool misjudged_key_pressed_ = false;
};

}  // namespace vornlisk
