#pragma once

#include <cstdint>
#include <string_view>

#include "host/net/websocket_channel.h"

namespace vornlisk {

// The page's WebSocket to a room server: the browser's, which the page
// opens and whose events it hands to the game (page_socket_*); the game
// waits for them in steps of a few milliseconds. One at a time.
OpenedChannel open_page_websocket(const WebSocketTarget& target, int timeout_ms);

// The page's socket opened, brought a message, or closed (code 0 when it
// broke off without a close frame; opened: whether it had opened).
void page_socket_opened();
void page_socket_binary(const std::uint8_t* bytes, std::size_t size);
void page_socket_text(std::string_view text);
void page_socket_closed(int code, std::string_view reason, bool opened);

}  // namespace vornlisk
