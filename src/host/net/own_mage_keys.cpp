#include "host/net/own_mage_keys.h"

#include <array>

namespace vornlisk {

namespace {

struct KeyPair {
    KeyPress kaldren;
    KeyPress bryx;
};

constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code, false}; }
constexpr KeyPress character(char c) { return KeyPress{static_cast<std::uint8_t>(c), 0, false}; }

// KALDREN's key and BRYX's key for each duel action.
constexpr std::array<KeyPair, 8> duel_key_pairs{{
    {extended(scan::up), character('8')},
    {extended(scan::down), character('2')},
    {extended(scan::left), character('4')},
    {extended(scan::right), character('6')},
    {character('a'), character('0')},
    {character('A'), character('0')},
    {character('z'), character('5')},
    {character('Z'), character('5')},
}};

bool same_key(const KeyPress& a, const KeyPress& b) {
    if (a.modifier_only || b.modifier_only) return false;
    if (a.character != 0 || b.character != 0) return a.character == b.character;
    return a.scan_code == b.scan_code;
}

}  // namespace

KeyPress own_mage_key(const KeyPress& key, NetSide side, bool in_duel) {
    if (!in_duel) return key;
    for (const KeyPair& pair : duel_key_pairs) {
        if (side == NetSide::Joiner && same_key(key, pair.kaldren)) return pair.bryx;
        if (side == NetSide::Host && same_key(key, pair.bryx)) return pair.kaldren;
    }
    return key;
}

}  // namespace vornlisk
