#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "room/room_rules.h"

namespace vornlisk::server {

struct Room;

// One game's connection as the rooms see it; the WebSocket session is one.
class Member {
public:
    virtual ~Member() = default;
    // The server's own text ("host", "join", "joined").
    virtual void send_text(std::string_view text) = 0;
    // A message from the other member, passed on unchanged.
    virtual void send_binary(std::string message) = 0;
    // Ends the connection with a close code and its reason; the member has
    // already left its room when this is called.
    virtual void close(room::CloseCode code, std::string_view reason) = 0;
    // The remote address the member counts and is logged by.
    virtual const std::string& address() const = 0;

    // The room the member is in, set and cleared by Rooms.
    Room* room = nullptr;
};

struct Room {
    std::uint64_t number = 0;  // in the log instead of the name
    Member* host = nullptr;
    Member* joiner = nullptr;
    std::chrono::steady_clock::time_point opened;
    std::string key;
};

// Where one log line goes (stderr in the server, a list in the tests).
using LogLine = std::function<void(const std::string&)>;

// Every open room, by name without case. A room is opened by its first
// member, the host; the second joins it; a third is refused. When either
// leaves, the other is closed and the room is gone. Names are kept only
// here: the log names a room by its number.
class Rooms {
public:
    Rooms(int max_rooms, LogLine log);

    enum class Entry { hosts, joins, full, server_full };
    // The member enters the room `name` (a valid name) and is told its
    // part; on full and server_full it is left out and not told.
    Entry enter(std::string_view name, Member& member);

    // The member leaves its room (if any); the other member is closed with
    // other_left and `for_other`; the log gives `why` (e.g. "left").
    void leave(Member& member, std::string_view for_other, std::string_view why);

    // A member's message goes to the other member; while alone, nowhere.
    void relay(Member& from, std::string message);

    // Closes every member of every room with code and reason.
    void close_all(room::CloseCode code, std::string_view reason, std::string_view why);

    std::size_t size() const { return rooms_.size(); }

private:
    void log_closed(const Room& room, std::string_view who, std::string_view why);

    int max_rooms_;
    LogLine log_;
    std::uint64_t last_number_ = 0;
    std::unordered_map<std::string, Room> rooms_;
};

// Connections held per remote address, each at most `limit`.
class AddressCounts {
public:
    explicit AddressCounts(int limit) : limit_(limit) {}
    // Counts one more connection from the address, or false at the limit.
    bool take(const std::string& address);
    void give_back(const std::string& address);

private:
    int limit_;
    std::unordered_map<std::string, int> counts_;
};

// A duration as the log gives it: "42 s", "3 min 2 s", "2 h 5 min".
std::string log_duration(std::chrono::steady_clock::duration duration);

}  // namespace vornlisk::server
