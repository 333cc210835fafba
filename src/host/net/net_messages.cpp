/*
 * Turns each message into one packet and back. Encoding visits the variant and appends the fields
 * to a Writer behind the kind byte; decoding switches on that byte and pulls the same fields in
 * the same order from a Reader, which checks ranges on the way. The two halves share no table of
 * fields, so a change to one must be matched in the other. A fault in a field does not stop the
 * decoder at once: it stays in the Reader and is fetched at the end.
 */
#include "host/net/net_messages.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace vornlisk {

namespace {

// These numbers are the first byte of a packet, so both sides must agree on them. They do not
// follow the order of the alternatives in Message: Refusal is 10 here but third there.
enum class Tag : std::uint8_t {
    Hello = 1,
    Welcome = 2,
    Ready = 3,
    Start = 4,
    Inputs = 5,
    StateHash = 6,
    Delay = 7,
    Pause = 8,
    Bye = 9,
    Refusal = 10,
    Ping = 11,
    Pong = 12,
};

// Shared by net_mouse, which clamps to these limits, and read_input, which refuses what lies
// beyond them, so a clamped event passes the other side's check.
constexpr std::uint16_t max_mouse_x = 639, max_mouse_y = 349;
// Serves as a mask as well as a maximum, so it must stay a run of low bits set.
constexpr std::uint8_t max_mouse_buttons = 7;

// Builds one packet from front to back. take moves the bytes out, so it must be the last call.
class Writer {
public:
    explicit Writer(Tag tag) { bytes_.push_back(static_cast<std::uint8_t>(tag)); }
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) { unsigned_le(value, 2); }
    void u32(std::uint32_t value) { unsigned_le(value, 4); }
    void u64(std::uint64_t value) { unsigned_le(value, 8); }
    // A length byte, then the characters. A longer text is cut to the limit the reader accepts: 70
    // characters go out as the length 64 and the first 64 of them.
    void text(const std::string& value) {
        const std::size_t size = value.size() < max_identity_text ? value.size() : max_identity_text;
        u8(static_cast<std::uint8_t>(size));
        bytes_.insert(bytes_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(size));
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    // Shifting puts the lowest byte first whatever the machine's own byte order: 0x0102 in two
    // bytes goes out as 02 01.
    void unsigned_le(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes_;
};

// Reads fields off the front of a packet; the first fault sticks, and every
// later read gives 0, so that a decoder checks once at its end.
class Reader {
public:
    // The packet is only viewed, not copied, so its bytes must outlive the Reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(unsigned_le(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(unsigned_le(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(unsigned_le(4)); }
    std::uint64_t u64() { return unsigned_le(8); }
    // A number that must lie within [min, max].
    std::uint64_t bounded(std::uint64_t value, std::uint64_t min, std::uint64_t max, const char* what) {
        // The value is handed back even when it is out of range, so the caller can go on reading;
        // the recorded fault is what marks the message as bad.
        if (value < min || value > max) fail(std::string(what) + " out of range");
        return value;
    }
    // Any byte other than 0 and 1 is a fault rather than a true.
    bool flag(const char* what) { return bounded(u8(), 0, 1, what) == 1; }
    // Printable ASCII, at most max_identity_text bytes.
    std::string text(const char* what) {
        const std::size_t size = u8();
        if (size > max_identity_text) fail(std::string(what) + " too long");
        // This also stops a text whose length was just refused, because take does nothing once a
        // fault is recorded.
        if (!take(size)) return {};
        // take has already moved position_ past the text, so the text starts size bytes back.
        std::string value(reinterpret_cast<const char*>(bytes_.data() + position_ - size), size);
        // Bytes from 0x80 up are refused whether char is signed or not: as negative numbers they
        // fall below 0x20, as positive ones they lie above 0x7e.
        for (const char c : value)
            if (c < 0x20 || c > 0x7e) fail(std::string(what) + " holds a byte that is not printable");
        return error_.empty() ? value : std::string();
    }
    void fail(std::string why) {
        // Keeps the first reason, since later ones may only follow from it: a speed missing from a
        // short packet reads as 0, which is then out of range too.
        if (error_.empty()) error_ = std::move(why);
    }
    std::string finish() {
        // Bytes after the last field are a fault as well, so a Ready of two bytes is refused.
        if (error_.empty() && position_ != bytes_.size()) fail("bytes left over after the message");
        return error_;
    }

private:
    bool take(std::size_t size) {
        if (!error_.empty()) return false;
        // position_ never passes the end, so this subtraction cannot wrap below zero.
        if (bytes_.size() - position_ < size) {
            fail("the message ends too soon");
            return false;
        }
        position_ += size;
        return true;
    }
    // The counterpart of the Writer's function: takes size bytes, at most 8, and puts the first
    // one lowest. When they are not all there, none is consumed and the result is 0.
    std::uint64_t unsigned_le(std::size_t size) {
        if (!take(size)) return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t{bytes_[position_ - size + i]} << (8 * i);
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::string error_;
};

void write_identity(Writer& out, const Identity& identity) {
    out.text(identity.version);
    out.text(identity.commit);
    out.u64(identity.drive_hash);
}

Identity read_identity(Reader& in) {
    Identity identity;
    identity.version = in.text("the program version");
    identity.commit = in.text("the commit");
    identity.drive_hash = in.u64();
    return identity;
}

// The kind decides the length: a key takes 1 + 8 + 3 = 12 bytes, a mouse event 1 + 8 + 5 = 14. A
// full Inputs message of 64 mouse events is thus 10 + 64 * 14 = 906 bytes.
void write_input(Writer& out, const NetInput& input) {
    out.u8(static_cast<std::uint8_t>(input.kind));
    out.u64(input.at_ms);
    if (input.kind == NetInput::Kind::Key) {
        out.u8(input.key.character);
        out.u8(input.key.scan_code);
        out.u8(input.key.modifier_only ? 1 : 0);
    } else {
        out.u16(input.x);
        out.u16(input.y);
        out.u8(input.buttons);
    }
}

NetInput read_input(Reader& in) {
    NetInput input;
    const std::uint8_t kind = in.u8();
    // Checked before the kind chooses which fields follow. After this fault the remaining reads
    // give 0.
    if (kind != static_cast<std::uint8_t>(NetInput::Kind::Key) &&
        kind != static_cast<std::uint8_t>(NetInput::Kind::Mouse))
        in.fail("unknown kind of input");
    // Kind has a fixed underlying type, so the cast is defined even for a number it does not name.
    input.kind = static_cast<NetInput::Kind>(kind);
    input.at_ms = in.bounded(in.u64(), 0, max_virtual_ms, "input time");
    if (input.kind == NetInput::Kind::Mouse) {
        input.x = static_cast<std::uint16_t>(in.bounded(in.u16(), 0, max_mouse_x, "mouse x"));
        input.y = static_cast<std::uint16_t>(in.bounded(in.u16(), 0, max_mouse_y, "mouse y"));
        input.buttons = static_cast<std::uint8_t>(in.bounded(in.u8(), 0, max_mouse_buttons, "mouse buttons"));
    } else {
        input.key.character = in.u8();
        input.key.scan_code = in.u8();
        input.key.modifier_only = in.flag("key modifier flag");
    }
    return input;
}

// Start and Delay both read their delay here, so the same limit holds at the start and for later
// changes.
std::uint16_t read_delay(Reader& in) {
    return static_cast<std::uint16_t>(in.bounded(in.u16(), 0, max_input_delay_ms, "input delay"));
}

}  // namespace

// kind keeps its default, Key, and at_ms stays 0 until the input is stamped.
NetInput net_key(const KeyPress& key) {
    NetInput input;
    input.key = key;
    return input;
}

// Clamps before narrowing: x = 700 becomes 639 and x = -5 becomes 0, where a bare cast would make
// 65531 of it. Of the buttons only the three lowest bits stay, so 9 becomes 1.
NetInput net_mouse(int x, int y, int buttons) {
    NetInput input;
    input.kind = NetInput::Kind::Mouse;
    input.x = static_cast<std::uint16_t>(std::clamp(x, 0, int{max_mouse_x}));
    input.y = static_cast<std::uint16_t>(std::clamp(y, 0, int{max_mouse_y}));
    input.buttons = static_cast<std::uint8_t>(buttons & max_mouse_buttons);
    return input;
}

// The lambda is compiled once for each alternative of Message, with only the branch for that type
// kept, so each branch can use its type's own fields.
std::vector<std::uint8_t> encode_message(const Message& message) {
    return std::visit(
        [](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, Hello>) {
                Writer out(Tag::Hello);
                out.u16(m.protocol);
                write_identity(out, m.identity);
                return out.take();
            } else if constexpr (std::is_same_v<M, Welcome>) {
                Writer out(Tag::Welcome);
                out.u16(m.protocol);
                write_identity(out, m.identity);
                // Signed numbers travel as their unsigned bit pattern. The decoder checks the
                // range before casting back, so -1 arrives as 4294967295 and is refused.
                out.u32(static_cast<std::uint32_t>(m.speed_percent));
                out.u32(static_cast<std::uint32_t>(m.start_of_day_seconds));
                out.u8(m.mouse_present ? 1 : 0);
                return out.take();
            } else if constexpr (std::is_same_v<M, Refusal>) {
                Writer out(Tag::Refusal);
                out.u16(m.protocol);
                out.text(m.version);
                return out.take();
            } else if constexpr (std::is_same_v<M, Ready>) {
                return Writer(Tag::Ready).take();
            } else if constexpr (std::is_same_v<M, Start>) {
                Writer out(Tag::Start);
                out.u16(m.input_delay_ms);
                return out.take();
            } else if constexpr (std::is_same_v<M, Inputs>) {
                Writer out(Tag::Inputs);
                out.u64(m.through_ms);
                // The count has one byte and the decoder takes at most max_inputs_per_packet, so
                // the caller must split a longer list over several messages.
                out.u8(static_cast<std::uint8_t>(m.inputs.size()));
                for (const NetInput& input : m.inputs) write_input(out, input);
                return out.take();
            } else if constexpr (std::is_same_v<M, StateHash>) {
                Writer out(Tag::StateHash);
                out.u64(m.second);
                out.u64(m.hash);
                return out.take();
            } else if constexpr (std::is_same_v<M, Delay>) {
                Writer out(Tag::Delay);
                out.u16(m.input_delay_ms);
                return out.take();
            } else if constexpr (std::is_same_v<M, Pause>) {
                Writer out(Tag::Pause);
                out.u8(m.paused ? 1 : 0);
                return out.take();
            } else if constexpr (std::is_same_v<M, Ping> || std::is_same_v<M, Pong>) {
                // Ping and Pong have the same layout and differ only in the kind byte.
                Writer out(std::is_same_v<M, Ping> ? Tag::Ping : Tag::Pong);
                out.u32(m.id);
                return out.take();
            } else {
                // A type added to Message without a branch of its own stops the build here.
                static_assert(std::is_same_v<M, Bye>);
                return Writer(Tag::Bye).take();
            }
        },
        message);
}

DecodedMessage decode_message(std::span<const std::uint8_t> bytes) {
    DecodedMessage decoded;
    // Must come first: the kind byte and the subspan below need at least one byte.
    if (bytes.empty()) {
        decoded.error = "an empty message";
        return decoded;
    }
    if (bytes.size() > max_packet_bytes) {
        decoded.error = "a message of " + std::to_string(bytes.size()) + " bytes, more than " +
                        std::to_string(max_packet_bytes);
        return decoded;
    }
    // The Reader starts behind the kind byte; for a message without fields it is empty, and finish
    // then finds nothing left over.
    Reader in(bytes.subspan(1));
    switch (static_cast<Tag>(bytes[0])) {
        case Tag::Hello: {
            Hello hello;
            hello.protocol = in.u16();
            hello.identity = read_identity(in);
            decoded.message = hello;
            break;
        }
        case Tag::Welcome: {
            Welcome welcome;
            welcome.protocol = in.u16();
            welcome.identity = read_identity(in);
            // A speed of 0 is refused here, as the range begins at 1.
            welcome.speed_percent = static_cast<std::int32_t>(in.bounded(in.u32(), 1, 100000, "speed"));
            // 86399 is the last second of a day, 24 * 3600 - 1.
            welcome.start_of_day_seconds =
                static_cast<std::int32_t>(in.bounded(in.u32(), 0, 86399, "time of day"));
            welcome.mouse_present = in.flag("mouse flag");
            decoded.message = welcome;
            break;
        }
        case Tag::Refusal: {
            Refusal refusal;
            refusal.protocol = in.u16();
            refusal.version = in.text("the program version");
            decoded.message = refusal;
            break;
        }
        case Tag::Ready:
            decoded.message = Ready{};
            break;
        case Tag::Start:
            decoded.message = Start{read_delay(in)};
            break;
        case Tag::Inputs: {
            Inputs inputs;
            inputs.through_ms = in.bounded(in.u64(), 0, max_virtual_ms, "input time");
            const std::size_t count = in.u8();
            if (count > max_inputs_per_packet) in.fail("too many inputs in one message");
            // The loop has a limit of its own because the fault above does not leave the case: a
            // count of 200 still adds no more than 64 entries, all read as zeros.
            for (std::size_t i = 0; i < count && i < max_inputs_per_packet; ++i)
                inputs.inputs.push_back(read_input(in));
            decoded.message = std::move(inputs);
            break;
        }
        case Tag::StateHash: {
            StateHash hash;
            // Counted in seconds, so the limit in milliseconds is divided by 1000.
            hash.second = in.bounded(in.u64(), 0, max_virtual_ms / 1000, "hash time");
            hash.hash = in.u64();
            decoded.message = hash;
            break;
        }
        case Tag::Delay:
            decoded.message = Delay{read_delay(in)};
            break;
        case Tag::Pause:
            decoded.message = Pause{in.flag("pause flag")};
            break;
        case Tag::Bye:
            decoded.message = Bye{};
            break;
        case Tag::Ping:
            decoded.message = Ping{in.u32()};
            break;
        case Tag::Pong:
            decoded.message = Pong{in.u32()};
            break;
        default:
            // Returns without finish, since the layout of an unknown kind cannot be checked and
            // this reason would be lost.
            decoded.error = "a message of unknown kind " + std::to_string(bytes[0]);
            return decoded;
    }
    // The message is filled in even when a field was at fault, so a caller must ask ok() before
    // using it.
    decoded.error = in.finish();
    return decoded;
}

}  // namespace vornlisk
