#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/keyboard_buffer.h"
#include "room/room_rules.h"

namespace vornlisk {

// What the two machines of a network game say to each other. Every message
// is one packet: a kind byte, then little-endian fields. Only input travels;
// each side runs the whole game itself.
// 2: the rules for each side's keys, and the host's refusal.
// 3: Ping and Pong, the round trip through a room server.
constexpr std::uint16_t net_protocol_version = 3;
// The room server holds every message to the same limit.
constexpr std::size_t max_packet_bytes = room::max_message_bytes;
constexpr std::size_t max_identity_text = 64;  // program version, commit
constexpr std::size_t max_inputs_per_packet = 64;
constexpr std::uint16_t max_input_delay_ms = 1000;
// A hundred weeks of virtual time: more than any session plays.
constexpr std::uint64_t max_virtual_ms = 100ULL * 7 * 24 * 3600 * 1000;

// What both sides must share to play the same game.
struct Identity {
    std::string version;           // the program's version
    std::string commit;            // the commit it was built from, empty where unknown
    std::uint64_t drive_hash = 0;  // the drive A: files
    friend bool operator==(const Identity&, const Identity&) = default;
};

// The joiner's first word.
struct Hello {
    std::uint16_t protocol = net_protocol_version;
    Identity identity;
};

// The host's answer: its identity and the machine both sides run.
struct Welcome {
    std::uint16_t protocol = net_protocol_version;
    Identity identity;
    std::int32_t speed_percent = 100;
    std::int32_t start_of_day_seconds = 12 * 3600;
    bool mouse_present = true;
};

// The host's answer to a joiner of another protocol or program version:
// its own, and nothing more of it or its game.
struct Refusal {
    std::uint16_t protocol = net_protocol_version;
    std::string version;
};

// The joiner found the host's identity equal to its own.
struct Ready {};

// The host starts the game; both sides stamp their input with this delay.
struct Start {
    std::uint16_t input_delay_ms = 0;
};

// One key or mouse event at the virtual millisecond it takes effect.
struct NetInput {
    enum class Kind : std::uint8_t { Key = 1, Mouse = 2 };
    Kind kind = Kind::Key;
    std::uint64_t at_ms = 0;
    KeyPress key;                // Key
    std::uint16_t x = 0, y = 0;  // Mouse, in the driver's coordinates
    std::uint8_t buttons = 0;    // Mouse
    friend bool operator==(const NetInput& a, const NetInput& b) {
        return a.kind == b.kind && a.at_ms == b.at_ms && a.key.character == b.key.character &&
               a.key.scan_code == b.key.scan_code && a.key.modifier_only == b.key.modifier_only &&
               a.x == b.x && a.y == b.y && a.buttons == b.buttons;
    }
};

// This side's key or mouse event (the lockstep stamps its time); the mouse
// kept within the driver's coordinates and buttons, as a message carries it.
NetInput net_key(const KeyPress& key);
NetInput net_mouse(int x, int y, int buttons);

// The sender's input up to and including virtual millisecond through_ms:
// nothing more will come for any time up to there.
struct Inputs {
    std::uint64_t through_ms = 0;
    std::vector<NetInput> inputs;
};

// A hash of the picture and the game's records at a whole virtual second.
struct StateHash {
    std::uint64_t second = 0;
    std::uint64_t hash = 0;
};

// The host changes the input delay of both sides.
struct Delay {
    std::uint16_t input_delay_ms = 0;
};

// The game was paused (or goes on again) on the sender's side.
struct Pause {
    bool paused = false;
};

// The sender's program has ended on its own.
struct Bye {};

// A link with no round trip of its own (WebSocket through a room server)
// measures it end to end: the other side answers each Ping with a Pong of
// the same number at once.
struct Ping {
    std::uint32_t id = 0;
};
struct Pong {
    std::uint32_t id = 0;
};

using Message =
    std::variant<Hello, Welcome, Refusal, Ready, Start, Inputs, StateHash, Delay, Pause, Bye, Ping, Pong>;

std::vector<std::uint8_t> encode_message(const Message& message);

// The message in the bytes, or what is wrong with them (one line).
struct DecodedMessage {
    Message message;
    std::string error;
    bool ok() const { return error.empty(); }
};
DecodedMessage decode_message(std::span<const std::uint8_t> bytes);

}  // namespace vornlisk
