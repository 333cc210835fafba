/*
 * Lets the game use the page's event-driven WebSocket as a channel that waits. The page_socket_*
 * functions put what the browser reports into one shared inbox, and PageChannel takes it out
 * again; each wait hands the browser its turn, so that those events can arrive at all. The inbox
 * lives from the start of an opening until that fails or the channel is destroyed, and once it
 * holds an ending, further messages and closings are dropped.
 */
#include "host/web/page_websocket.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "host/common/wall_pacer.h"
#include "host/web/page_calls.h"

namespace vornlisk {

namespace {

// A wait looks again this often for what the page has handed over.
constexpr int look_ms = 4;

std::int64_t wall_ms() { return wall_clock_ns() / 1'000'000; }

// What the open socket has brought and not yet been taken.
struct Inbox {
    bool opened = false;
    std::optional<WebSocketChannel::Incoming> ending;  // once closed
    bool ended_before_opening = false;
    std::deque<WebSocketChannel::Incoming> incoming;
    std::size_t max_message_bytes = 0;
};
std::optional<Inbox> inbox;

void wait_a_moment(std::int64_t deadline_ms) {
    // With 10 ms left it waits 4, with 2 left it waits 2, and past the deadline 0, which still
    // gives the browser a turn.
    vornlisk_page_wait_ms(static_cast<int>(std::clamp<std::int64_t>(deadline_ms - wall_ms(), 0, look_ms)));
}

class PageChannel : public WebSocketChannel {
public:
    ~PageChannel() override {
        if (inbox && !inbox->ending) vornlisk_page_socket_close();
        inbox.reset();
    }

    void send(std::span<const std::uint8_t> bytes) override {
        if (inbox && !inbox->ending) vornlisk_page_socket_send(bytes.data(), static_cast<int>(bytes.size()));
    }

    Incoming receive(int wait_ms) override {
        const std::int64_t deadline = wall_ms() + wait_ms;
        for (;;) {
            if (!inbox) return closed("the connection is gone");
            // Queued messages go out before the ending, so what came ahead of the close is not
            // lost. A wait_ms of 0 looks once and returns an empty Incoming if nothing is there.
            if (!inbox->incoming.empty()) {
                Incoming next = std::move(inbox->incoming.front());
                inbox->incoming.pop_front();
                return next;
            }
            if (inbox->ending) return *inbox->ending;
            if (wall_ms() >= deadline) return {};
            wait_a_moment(deadline);
        }
    }

    void close(int wait_ms) override {
        if (!inbox || inbox->ending) return;
        vornlisk_page_socket_close();
        const std::int64_t deadline = wall_ms() + wait_ms;
        while (inbox && !inbox->ending && wall_ms() < deadline) wait_a_moment(deadline);
    }

private:
    static Incoming closed(std::string why) {
        Incoming ending;
        ending.kind = Incoming::Kind::Closed;
        ending.text = std::move(why);
        return ending;
    }
};

}  // namespace

OpenedChannel open_page_websocket(const WebSocketTarget& target, int timeout_ms) {
    // The inbox must exist before the socket is opened, since events that find none are dropped.
    inbox.emplace();
    inbox->max_message_bytes = target.max_message_bytes;
    // A colon in the host means an IPv6 address, which a URL needs in brackets: ::1 with port 8080
    // becomes [::1]:8080.
    const bool bracketed = target.host.find(':') != std::string::npos;
    const std::string url = std::string(target.secure ? "wss://" : "ws://") + (bracketed ? "[" : "") +
                            target.host + (bracketed ? "]" : "") + ":" + std::to_string(target.port) +
                            target.path;
    vornlisk_page_socket_open(url.c_str(), target.subprotocol.c_str());
    const std::int64_t deadline = wall_ms() + timeout_ms;
    while (!inbox->opened && !inbox->ending && wall_ms() < deadline) wait_a_moment(deadline);
    OpenedChannel opened;
    // A socket that opened and closed within one wait still counts as opened; the channel then
    // gives its messages and its ending.
    if (inbox->opened) {
        opened.channel = std::make_unique<PageChannel>();
        return opened;
    }
    // The browser tells a script nothing of why a connection failed.
    opened.failure = OpenedChannel::Failure::Unreachable;
    opened.reason = inbox->ending ? "the connection was refused or broke off" : "no answer";
    if (!inbox->ending) vornlisk_page_socket_close();
    inbox.reset();
    return opened;
}

void page_socket_opened() {
    if (inbox) inbox->opened = true;
}

void page_socket_binary(const std::uint8_t* bytes, std::size_t size) {
    if (!inbox || inbox->ending) return;
    WebSocketChannel::Incoming incoming;
    // A message of exactly the limit passes. The ending is set before the close is asked for, so
    // the page's own close event cannot replace this reason.
    if (size > inbox->max_message_bytes) {
        incoming.kind = WebSocketChannel::Incoming::Kind::Closed;
        incoming.too_large = true;
        incoming.text = "a message larger than " + std::to_string(inbox->max_message_bytes) + " bytes";
        inbox->ending = incoming;
        vornlisk_page_socket_close();
        return;
    }
    incoming.kind = WebSocketChannel::Incoming::Kind::Binary;
    incoming.bytes.assign(bytes, bytes + size);
    inbox->incoming.push_back(std::move(incoming));
}

void page_socket_text(std::string_view text) {
    if (!inbox || inbox->ending) return;
    WebSocketChannel::Incoming incoming;
    incoming.kind = WebSocketChannel::Incoming::Kind::Text;
    incoming.text = std::string(text);
    inbox->incoming.push_back(std::move(incoming));
}

void page_socket_closed(int code, std::string_view reason, bool) {
    if (!inbox || inbox->ending) return;
    WebSocketChannel::Incoming ending;
    ending.kind = WebSocketChannel::Incoming::Kind::Closed;
    // 1005 and 1006 are the browser's words for no close frame at all.
    ending.close_code = code == 1005 || code == 1006 ? 0 : static_cast<std::uint16_t>(code);
    // Code 1006 becomes 0 and reads "it broke off"; 1000 keeps its code and the reason handed in,
    // which may be empty.
    ending.text = ending.close_code == 0 ? std::string("it broke off") : std::string(reason);
    inbox->ending = ending;
}

}  // namespace vornlisk
