#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard_buffer.h"

namespace vornlisk {

enum class Duellist : std::uint8_t { Kaldren, Bryx };
enum class DuelAction : std::uint8_t { Up, Down, Left, Right, NextSpell, Cast, RestoreHitPoints };

// One of the duel's thirteen keys: whom it acts for, what it does, the key
// the game reads for it, its name in the settings file and the keys that
// give it unless the settings say otherwise. The key names are SDL's; a
// "scancode:" name binds a key by its position, whatever the layout prints
// on it. BRYX's keys go by position, so that the number row gives his digits
// on AZERTY, QWERTZ and Dvorak alike; KALDREN's letters go by the letter
// the layout gives, as the information page names them.
struct DuelControl {
    std::string_view setting;
    Duellist duellist;
    DuelAction action;
    KeyPress game_key;
    std::array<std::string_view, 2> default_keys;  // an empty name is no key
};

namespace duel_control_keys {
constexpr KeyPress character(char c) { return KeyPress{static_cast<std::uint8_t>(c), 0, false}; }
constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }
}  // namespace duel_control_keys

inline constexpr std::array<DuelControl, 13> duel_controls{{
    {"kaldren_up", Duellist::Kaldren, DuelAction::Up, duel_control_keys::extended(scan::up), {"Up"}},
    {"kaldren_down", Duellist::Kaldren, DuelAction::Down, duel_control_keys::extended(scan::down), {"Down"}},
    {"kaldren_left", Duellist::Kaldren, DuelAction::Left, duel_control_keys::extended(scan::left), {"Left"}},
    {"kaldren_right",
     Duellist::Kaldren,
     DuelAction::Right,
     duel_control_keys::extended(scan::right),
     {"Right"}},
    {"kaldren_next_spell",
     Duellist::Kaldren,
     DuelAction::NextSpell,
     duel_control_keys::character('a'),
     {"A"}},
    {"kaldren_cast", Duellist::Kaldren, DuelAction::Cast, duel_control_keys::character('z'), {"Z"}},
    {"bryx_up", Duellist::Bryx, DuelAction::Up, duel_control_keys::character('8'), {"scancode:8"}},
    {"bryx_down", Duellist::Bryx, DuelAction::Down, duel_control_keys::character('2'), {"scancode:2"}},
    {"bryx_left", Duellist::Bryx, DuelAction::Left, duel_control_keys::character('4'), {"scancode:4"}},
    {"bryx_right", Duellist::Bryx, DuelAction::Right, duel_control_keys::character('6'), {"scancode:6"}},
    {"bryx_next_spell",
     Duellist::Bryx,
     DuelAction::NextSpell,
     duel_control_keys::character('0'),
     {"scancode:0"}},
    {"bryx_cast", Duellist::Bryx, DuelAction::Cast, duel_control_keys::character('5'), {"scancode:5"}},
    // Not on the instructions page: gives BRYX his hit points back.
    {"bryx_restore",
     Duellist::Bryx,
     DuelAction::RestoreHitPoints,
     duel_control_keys::character('-'),
     {"scancode:-", "Keypad -"}},
}};

// The entry of the table for one duellist's action (every pair but
// KALDREN's RestoreHitPoints has one): a network host lets the joiner's keys
// act for BRYX by looking up BRYX's entry for the action of the key pressed.
const DuelControl* duel_control_of(Duellist duellist, DuelAction action);

// Whether the duel would act on key: one of the game's keys of the table
// (a letter in either case, as the duel reads them).
bool is_duel_game_key(const KeyPress& key);

// Whether two keys are the same to the duel, which compares them after
// to_upper: "a" is "A".
bool same_duel_key(const KeyPress& a, const KeyPress& b);

// The entry whose game key this is, as the duel compares keys (a lower-case
// letter acts as its capital), or null for a key that is no duel key.
const DuelControl* duel_control_for_key(const KeyPress& key);

// A player who steers one mage presses either set of keys: a duel key of
// the other mage becomes own's key of the same action. Nothing when own has
// no such action (only BRYX has "-"); a key that is no duel key stays as it is.
std::optional<KeyPress> key_for_own_mage(const KeyPress& key, Duellist own);

}  // namespace vornlisk
