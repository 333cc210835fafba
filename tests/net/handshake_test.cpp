#include "host/net/handshake.h"

#include <gtest/gtest.h>

#include <string>

#include "host/net/own_mage_keys.h"

namespace vornlisk {
namespace {

TEST(NetHandshake, two_sides_play_only_the_same_program_on_the_same_drive) {
    const Identity here{"1.0.0", "0123456789ab", 5};
    struct Case {
        const char* name;
        std::uint16_t protocol;
        Identity there;
        std::string said;  // empty: they may play
    };
    const Case cases[] = {
        {"the same", net_protocol_version, here, ""},
        {"a build that knows no commit", net_protocol_version, {"1.0.0", "", 5}, ""},
        {"another version",
         net_protocol_version,
         {"1.0.1", "0123456789ab", 5},
         "the other player runs vornlisk 1.0.1 (0123456789ab), this is vornlisk 1.0.0 (0123456789ab)"},
        {"another commit",
         net_protocol_version,
         {"1.0.0", "ba9876543210", 5},
         "runs vornlisk 1.0.0 (ba9876543210)"},
        {"another protocol", static_cast<std::uint16_t>(net_protocol_version + 1), here,
         "both need the same program"},
        {"other sprites",
         net_protocol_version,
         {"1.0.0", "0123456789ab", 6},
         "the other player's drive A: files differ from these"},
    };
    for (const Case& c : cases) {
        const std::string said = identity_difference(here, c.protocol, c.there);
        if (c.said.empty())
            EXPECT_EQ(said, "") << c.name;
        else
            EXPECT_NE(said.find(c.said), std::string::npos) << c.name << " said: " << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << c.name;
    }
}

TEST(NetHandshake, each_player_moves_their_own_mage_with_either_key_set) {
    const KeyPress up{0, scan::up, false}, left{0, scan::left, false};
    const KeyPress digit_8{'8', 0, false}, digit_4{'4', 0, false}, digit_0{'0', 0, false};
    const KeyPress a{'a', 0, false}, capital_z{'Z', 0, false}, digit_5{'5', 0, false};
    const KeyPress keypad_8{'8', 72, false}, shift{0, 0, true}, y{'y', 0, false};
    struct Case {
        KeyPress pressed;
        NetSide side;
        bool in_duel;
        KeyPress acts_as;
    };
    const Case cases[] = {
        {up, NetSide::Joiner, true, digit_8},
        {left, NetSide::Joiner, true, digit_4},
        {a, NetSide::Joiner, true, digit_0},
        {capital_z, NetSide::Joiner, true, digit_5},
        {digit_8, NetSide::Joiner, true, digit_8},
        {digit_8, NetSide::Host, true, up},
        {keypad_8, NetSide::Host, true, up},
        {digit_0, NetSide::Host, true, a},
        {digit_5, NetSide::Host, true, KeyPress{'z', 0, false}},
        {up, NetSide::Host, true, up},
        {shift, NetSide::Joiner, true, shift},
        {y, NetSide::Joiner, true, y},
        {up, NetSide::Joiner, false, up},
        {digit_8, NetSide::Host, false, digit_8},
        {a, NetSide::Joiner, false, a},
    };
    for (const Case& c : cases) {
        const KeyPress got = own_mage_key(c.pressed, c.side, c.in_duel);
        EXPECT_EQ(got.character, c.acts_as.character)
            << int(c.pressed.character) << "/" << int(c.pressed.scan_code);
        EXPECT_EQ(got.scan_code, c.acts_as.scan_code)
            << int(c.pressed.character) << "/" << int(c.pressed.scan_code);
        EXPECT_EQ(got.modifier_only, c.acts_as.modifier_only);
    }
}

}  // namespace
}  // namespace vornlisk
