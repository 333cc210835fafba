#include "duel/spells.h"

#include "data/duel_numbers.h"
#include "data/records.h"
#include "duel/duel.h"
#include "platform/display.h"
#include "platform/random.h"

namespace vornlisk {

namespace {

// 1 + floor(u * faces) for one draw u of the random sequence; the product is
// taken in double, where it is exact.
std::int16_t roll(int faces) {
    return static_cast<std::int16_t>(1 +
                                     round_to_int(floor_to_int(static_cast<double>(random_unit()) * faces)));
}

std::int16_t cast_cost() { return roll(7); }
std::int16_t hit_damage() { return roll(5); }

bool lies_in_box(const SpellShot& shot, const Mage& mage) {
    return mage.x <= shot.x && shot.x <= mage.x + duellist_extent && mage.y <= shot.y &&
           shot.y <= mage.y + duellist_extent;
}

bool has_arrived(const SpellShot& shot) { return shot.x == shot.target_x && shot.y == shot.target_y; }

void launch(Mage& caster, const Mage& opponent) {
    if (caster.cast_request != 1 || caster.shot.active != 0 || caster.magic_spent > most_magic_spent_to_cast)
        return;
    SpellShot& shot = caster.shot;
    shot.x = caster.x;
    shot.y = caster.y;
    shot.target_x = opponent.x;
    shot.target_y = opponent.y;
    shot.slope = flight_slope(kaldren, bryx);
    shot.intercept = flight_intercept(caster, shot.slope);
    shot.kind = caster.selected_spell;
    shot.active = 1;
    caster.magic_spent = static_cast<std::int16_t>(caster.magic_spent + cast_cost());
    settle_status();
}

// The picture goes where the spell stands before it moves, so the point where
// it hits or ends is never drawn; the pictures left behind make its trail.
void step_spell(SpellShot& shot) {
    put_sprite(shot.x, shot.y, sprite_set.spell_sprites[shot.kind]);
    shot.x = static_cast<std::int16_t>(shot.target_x < shot.x ? shot.x - 1 : shot.x + 1);
    shot.y = flight_row(shot, shot.x);
    resolve_spells();
}

// settle_status may end the duel; the spell is cleared only if it did not.
void hit(Mage& caster, Mage& victim) {
    victim.damage = static_cast<std::int16_t>(victim.damage + hit_damage());
    caster.shot.active = 0;
    settle_status();
    make_idle(caster.shot);
    caster.cast_request = 0;
}

void end_if_arrived(Mage& caster) {
    if (!has_arrived(caster.shot)) return;
    make_idle(caster.shot);
    caster.cast_request = 0;
}

}  // namespace

void launch_pending_casts() {
    launch(kaldren, bryx);
    launch(bryx, kaldren);
}

void advance_spells() {
    if (kaldren.shot.active == 1) step_spell(kaldren.shot);
    if (bryx.shot.active == 1) step_spell(bryx.shot);
    spell_passes = 0;
}

void resolve_spells() {
    if (lies_in_box(bryx.shot, kaldren)) hit(bryx, kaldren);
    if (lies_in_box(kaldren.shot, bryx)) hit(kaldren, bryx);
    end_if_arrived(kaldren);
    end_if_arrived(bryx);
}

void make_idle(SpellShot& shot) {
    shot.active = 0;
    shot.x = 0;
    shot.y = 0;
    shot.target_x = 0;
    shot.target_y = 0;
}

// The quotient of the two 16-bit differences, rounded once to single precision.
// Swapping the corners negates both differences, which changes nothing.
float flight_slope(const Mage& one, const Mage& other) {
    const auto rise = static_cast<std::int16_t>(one.y - other.y);
    const auto run = static_cast<std::int16_t>(one.x - other.x);
    return static_cast<float>(rise) / static_cast<float>(run);
}

float flight_intercept(const Mage& caster, float slope) {
    return static_cast<float>(caster.y - caster.x * static_cast<double>(slope));
}

std::int16_t flight_row(const SpellShot& shot, std::int16_t x) {
    return round_to_int(x * static_cast<double>(shot.slope) + static_cast<double>(shot.intercept));
}

}  // namespace vornlisk
