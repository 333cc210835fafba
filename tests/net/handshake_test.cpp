/*
 * Table tests of the rules two players agree on before and during a network game. The first tests
 * compare identities (protocol, version, commit, drive files) and the texts that explain a
 * refusal. The others cover keys: key_to_send turns a pressed key into the one that goes to the
 * other side, or into nothing, and broken_key_rule judges a key that has arrived. The two must
 * agree, so each translated key is also put through the rule check.
 */
#include "host/net/handshake.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/net/own_mage_keys.h"

namespace vornlisk {
namespace {

// Each row keeps one side fixed and changes one thing about the other. An empty commit on one side
// matches the known commit on the other, so such a build may still play. The expected text is
// searched for as a part of the message, so a row can give just the piece that matters to it.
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
        // The message must fit on one line, whatever the difference.
        EXPECT_EQ(said.find('\n'), std::string::npos) << c.name;
    }
}

// same_version looks at the protocol and the version alone, with no commit or drive to compare.
// The refusal carries just these two as well, which is why the text names the other side as
// "1.0.0" without a commit in brackets, while the joiner's own version has one.
TEST(NetHandshake, a_host_refuses_another_version_with_its_own_alone) {
    const Identity here{"1.0.0", "0123456789ab", 5};
    EXPECT_TRUE(same_version(here, net_protocol_version, "1.0.0"));
    EXPECT_FALSE(same_version(here, net_protocol_version, "1.0.1"));
    EXPECT_FALSE(same_version(here, net_protocol_version + 1, "1.0.0"));
    const Refusal refusal = refusal_of(here);
    EXPECT_EQ(refusal.protocol, net_protocol_version);
    EXPECT_EQ(refusal.version, "1.0.0");
    const Identity joiner{"1.0.1", "ba9876543210", 5};
    EXPECT_EQ(
        refusal_text(joiner, refusal),
        "the other player runs vornlisk 1.0.0, this is vornlisk 1.0.1 (ba9876543210): both need the same "
        "program");
    // A refusal that names no difference is still one.
    EXPECT_EQ(refusal_text(here, refusal), "the other player refused the game");
}

// In the duel both key sets are turned into the keys of the sender's own mage: the joiner's cursor
// up goes out as '8', and the host's '8' goes out as cursor up. Letters work in either case, so
// the joiner's 'Z' becomes '5'. A key that is already right passes unchanged.
TEST(NetHandshake, each_player_moves_their_own_mage_with_either_key_set) {
    const KeyPress up{0, scan::up, false}, left{0, scan::left, false};
    const KeyPress digit_8{'8', 0, false}, digit_4{'4', 0, false}, digit_0{'0', 0, false};
    const KeyPress a{'a', 0, false}, capital_z{'Z', 0, false}, digit_5{'5', 0, false};
    // The keypad's 8 carries a scan code as well as its character, yet it must translate like the
    // plain digit.
    const KeyPress keypad_8{'8', 72, false}, shift{0, 0, true}, y{'y', 0, false}, minus{'-', 0, false};
    const KeyPress escape{27, 0, false}, ctrl_c{3, 0, false}, ctrl_break{0, scan::ctrl_break, false};
    const std::optional<KeyPress> none;
    struct Case {
        KeyPress pressed;
        NetSide side;
        bool in_duel;
        std::optional<KeyPress> sent;
    };
    const Case cases[] = {
        {up, NetSide::Joiner, true, digit_8},
        {left, NetSide::Joiner, true, digit_4},
        {a, NetSide::Joiner, true, digit_0},
        {capital_z, NetSide::Joiner, true, digit_5},
        {digit_8, NetSide::Joiner, true, digit_8},
        {minus, NetSide::Joiner, true, minus},
        {digit_8, NetSide::Host, true, up},
        {keypad_8, NetSide::Host, true, up},
        {digit_0, NetSide::Host, true, a},
        {digit_5, NetSide::Host, true, KeyPress{'z', 0, false}},
        {up, NetSide::Host, true, up},
        // Keys that do nothing for one's own mage stay at home in the duel.
        {minus, NetSide::Host, true, none},
        {shift, NetSide::Joiner, true, none},
        {y, NetSide::Joiner, true, none},
        {escape, NetSide::Host, true, none},
        // Elsewhere keys go as typed, but the joiner's never end the game.
        {up, NetSide::Joiner, false, up},
        {digit_8, NetSide::Host, false, digit_8},
        {a, NetSide::Joiner, false, a},
        {shift, NetSide::Joiner, false, shift},
        {escape, NetSide::Host, false, escape},
        {ctrl_c, NetSide::Host, false, ctrl_c},
        {escape, NetSide::Joiner, false, none},
        {ctrl_c, NetSide::Joiner, false, none},
        {ctrl_break, NetSide::Joiner, false, none},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.pressed.character) + "/" +
                                 std::to_string(c.pressed.scan_code) +
                                 (c.side == NetSide::Host ? " host" : " joiner") + (c.in_duel ? " duel" : "");
        const std::optional<KeyPress> got = key_to_send(c.pressed, c.side, c.in_duel);
        // Must stop here on a mismatch, since the lines below read both optionals.
        ASSERT_EQ(got.has_value(), c.sent.has_value()) << name;
        if (!got) continue;
        EXPECT_EQ(got->character, c.sent->character) << name;
        EXPECT_EQ(got->scan_code, c.sent->scan_code) << name;
        EXPECT_EQ(got->modifier_only, c.sent->modifier_only) << name;
        // Whatever a side sends keeps the rules the other side checks.
        EXPECT_EQ(broken_key_rule(*got, c.side, c.in_duel), nullptr) << name;
    }
}

// The receiving side's check, fed with keys that key_to_send would not have produced as well as
// with ones it may. The joiner's '8' is fine in the duel, but the same key from the host is not,
// as it belongs to the other mage.
TEST(NetHandshake, a_key_that_the_other_side_would_not_send_breaks_a_rule) {
    const KeyPress up{0, scan::up, false}, digit_8{'8', 0, false}, minus{'-', 0, false};
    const KeyPress escape{27, 0, false}, ctrl_break{0, scan::ctrl_break, false}, shift{0, 0, true};
    const std::string not_its_mage = "in the duel a player's keys act only for their own mage";
    const std::string ends_the_game = "only the host's keys end the game";
    struct Case {
        KeyPress key;
        NetSide sender;
        bool in_duel;
        std::string rule;  // empty: no rule broken
    };
    // When two rules could apply, the one about ending the game wins for the joiner: its Escape in
    // the duel is reported as that. The host may end the game, so its Escape in the duel falls
    // under the mage rule instead.
    const Case cases[] = {
        {up, NetSide::Joiner, true, not_its_mage},
        {digit_8, NetSide::Host, true, not_its_mage},
        {minus, NetSide::Host, true, not_its_mage},
        {shift, NetSide::Joiner, true, not_its_mage},
        {escape, NetSide::Host, true, not_its_mage},
        {digit_8, NetSide::Joiner, true, ""},
        {up, NetSide::Host, true, ""},
        {up, NetSide::Joiner, false, ""},
        {escape, NetSide::Host, false, ""},
        {escape, NetSide::Joiner, false, ends_the_game},
        {ctrl_break, NetSide::Joiner, false, ends_the_game},
        {escape, NetSide::Joiner, true, ends_the_game},
    };
    for (const Case& c : cases) {
        const char* broken = broken_key_rule(c.key, c.sender, c.in_duel);
        const std::string name = std::to_string(c.key.character) + "/" + std::to_string(c.key.scan_code) +
                                 (c.sender == NetSide::Host ? " host" : " joiner") +
                                 (c.in_duel ? " duel" : "");
        if (c.rule.empty()) {
            EXPECT_EQ(broken, nullptr) << name;
        } else {
            // A null pointer means that no rule was broken, and building a string from it below
            // would be undefined.
            ASSERT_NE(broken, nullptr) << name;
            EXPECT_EQ(std::string(broken), "the other player broke a rule: " + c.rule) << name;
        }
    }
}

}  // namespace
}  // namespace vornlisk
