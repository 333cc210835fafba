/*
 * Checks that network messages survive encoding and decoding, and that damaged ones are refused
 * for the right reason. The first test passes a list of messages through encode_message and
 * decode_message and compares bytes, then some fields. The second feeds decode_message bad bytes,
 * many of them made by encoding a valid message and changing it at fixed offsets. Those offsets
 * depend on the encoder's layout, so changing a field's size or place means working them out
 * again.
 */
#include "host/net/net_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornlisk {
namespace {

// The values sit on their edges: the mouse input falls exactly on through_ms, and its x of 639 and
// buttons of 7 are accepted, while the second test has 640 and 8 refused.
Inputs inputs_of_each_kind() {
    Inputs inputs;
    inputs.through_ms = 70'000;
    NetInput key;
    key.at_ms = 69'990;
    key.key = KeyPress{0, scan::left, false};
    NetInput shift;
    shift.at_ms = 69'990;
    shift.key = KeyPress{0, 0, true};
    NetInput mouse;
    mouse.kind = NetInput::Kind::Mouse;
    mouse.at_ms = 70'000;
    mouse.x = 639;
    mouse.y = 349;
    mouse.buttons = 7;
    inputs.inputs = {key, shift, mouse};
    return inputs;
}

TEST(NetMessages, every_kind_reads_back_as_written) {
    const Identity identity{"1.0.0", "0123456789ab", 0xfedcba9876543210ULL};
    Welcome welcome;
    welcome.identity = identity;
    welcome.speed_percent = 100000;
    welcome.start_of_day_seconds = 86399;
    welcome.mouse_present = false;
    const std::vector<Message> messages = {
        Hello{7, identity},
        welcome,
        Refusal{2, "1.0.0"},
        Ready{},
        Start{1000},
        inputs_of_each_kind(),
        Inputs{},
        StateHash{42, 0xffffffffffffffffULL},
        Delay{0},
        Pause{true},
        Pause{false},
        Bye{},
        Ping{0xfedcba98},
        Pong{1},
    };
    for (const Message& message : messages) {
        const std::vector<std::uint8_t> bytes = encode_message(message);
        const DecodedMessage decoded = decode_message(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        ASSERT_EQ(decoded.message.index(), message.index());
        EXPECT_EQ(encode_message(decoded.message), bytes) << "kind " << message.index();
    }
    // Equal bytes alone would not show a field that the encoder leaves out, since both encodings
    // would lack it. These lines compare the decoded fields themselves.
    const DecodedMessage inputs = decode_message(encode_message(inputs_of_each_kind()));
    EXPECT_EQ(std::get<Inputs>(inputs.message).inputs, inputs_of_each_kind().inputs);
    EXPECT_EQ(std::get<Welcome>(decode_message(encode_message(welcome)).message).identity, identity);
}

std::vector<std::uint8_t> bytes_of(const Message& message) { return encode_message(message); }

// One message with the byte at `at` set to `value`.
std::vector<std::uint8_t> with_byte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    // at() throws when the offset lies past the end, so a stale offset stops the test instead of
    // writing outside the message.
    bytes.at(at) = value;
    return bytes;
}

TEST(NetMessages, malformed_bytes_are_refused_with_a_reason) {
    const std::vector<std::uint8_t> start = bytes_of(Start{10});
    const std::vector<std::uint8_t> inputs = bytes_of(inputs_of_each_kind());
    std::vector<std::uint8_t> long_text = bytes_of(Hello{1, {"1", "", 0}});
    long_text[3] = 65;  // the version's length byte: past the limit
    // With the one character already there, 64 more make 65, matching the length byte. The text is
    // therefore complete, and only its length can be the reason for refusal.
    long_text.insert(long_text.begin() + 4, 64, 'x');
    std::vector<std::uint8_t> too_many = bytes_of(Inputs{5, {}});
    // With no inputs, the count is the last byte. No input follows it, so the count must be
    // refused before the decoder tries to read 65 of them and reports a message that ends too
    // soon.
    too_many.back() = 65;
    struct BadCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    // Numbers are stored low byte first: 0xe9, 0x03 in Start is 1001, one past the accepted 1000.
    // In the Inputs bytes the count is at 9 and the first key input fills 10 to 21: kind at 10,
    // time at 11 to 18, modifier flag at 21. The second key starts at 22 and the mouse at 34, with
    // x at 43 and 44 and buttons at 47. So 0x80, 0x02 there makes x 640.
    const BadCase cases[] = {
        {"empty", {}, "an empty message"},
        {"unknown kind", {0xee}, "unknown kind 238"},
        {"kind zero", {0}, "unknown kind 0"},
        {"too big", std::vector<std::uint8_t>(max_packet_bytes + 1, 9), "more than 2048"},
        {"cut short", {start[0], start[1]}, "ends too soon"},
        {"left over",
         [&] {
             auto b = start;
             b.push_back(0);
             return b;
         }(),
         "bytes left over"},
        {"delay past its limit", with_byte(with_byte(start, 1, 0xe9), 2, 0x03), "input delay out of range"},
        {"pause flag not 0 or 1", {8, 2}, "pause flag out of range"},
        {"ping cut short", {10, 1, 2, 3}, "ends too soon"},
        {"pong with bytes left over", {11, 1, 2, 3, 4, 5}, "bytes left over"},
        {"version too long", long_text, "the program version too long"},
        {"unprintable commit", with_byte(with_byte(bytes_of(Hello{1, {"1", "a", 0}}), 5, 1), 6, 0x07),
         "the commit holds a byte that is not printable"},
        {"too many inputs", too_many, "too many inputs"},
        {"unknown input kind", with_byte(inputs, 10, 3), "unknown kind of input"},
        {"mouse x past 639", with_byte(with_byte(inputs, 43, 0x80), 44, 0x02), "mouse x out of range"},
        {"mouse buttons past 7", with_byte(inputs, 47, 8), "mouse buttons out of range"},
        {"key modifier flag", with_byte(inputs, 21, 2), "key modifier flag out of range"},
        {"input in the far future", with_byte(inputs, 18, 0xff), "input time out of range"},
        {"speed zero", with_byte(with_byte(with_byte(bytes_of(Welcome{}), 13, 0), 14, 0), 15, 0),
         "speed out of range"},
    };
    for (const BadCase& c : cases) {
        const DecodedMessage decoded = decode_message(c.bytes);
        EXPECT_FALSE(decoded.ok()) << c.name;
        EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << c.name << " gave: " << decoded.error;
    }
}

}  // namespace
}  // namespace vornlisk
