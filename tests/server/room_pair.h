#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/room_client.h"

namespace vornlisk::testing {

// Two members of one room, each told its part.
struct RoomPair {
    std::unique_ptr<RoomClient> host;
    std::unique_ptr<RoomClient> joiner;
};

// Opens the room `name` with a host and a joiner from `source`; a gtest
// failure where either is not told its part.
RoomPair open_pair(std::uint16_t port, std::string_view name, std::string_view source = "127.0.0.1");

// One message each way arrives unchanged.
void expect_relays(RoomPair& pair);

// A fresh pair in a room of its own plays: what each attack test ends with.
void expect_server_serves_a_pair(std::uint16_t port, std::string_view source = "127.0.0.4");

// The next thing heard is a close with this code.
void expect_closed_with(RoomClient& client, std::uint16_t code);

}  // namespace vornlisk::testing
