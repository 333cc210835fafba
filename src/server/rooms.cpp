/*
 * Pairs members into rooms and passes messages between the two. The map owns the rooms, while
 * members are only pointed to, and each member's room pointer leads back to its entry. That
 * pointer is cleared before a member is closed, so a leave that follows finds nothing to do.
 * Connection counts per address are kept separately.
 */
#include "server/rooms.h"

#include <utility>
#include <vector>

namespace vornlisk::server {

Rooms::Rooms(int max_rooms, LogLine log) : max_rooms_(max_rooms), log_(std::move(log)) {}

Rooms::Entry Rooms::enter(std::string_view name, Member& member) {
    std::string key = room::room_key(name);
    if (const auto found = rooms_.find(key); found != rooms_.end()) {
        Room& room = found->second;
        if (room.joiner != nullptr) return Entry::full;
        room.joiner = &member;
        member.room = &room;
        member.send_text(room::you_join);
        room.host->send_text(room::other_joined);
        return Entry::joins;
    }
    // Tested only when a new room is needed, so a joiner still gets in at the limit.
    if (rooms_.size() >= static_cast<std::size_t>(max_rooms_)) return Entry::server_full;
    // Members keep a pointer to this element; unordered_map does not move its elements when it
    // grows.
    Room& room = rooms_[key];
    room.number = ++last_number_;
    room.host = &member;
    room.opened = std::chrono::steady_clock::now();
    // The map has its own copy of the key by now; this one lets leave find the entry from the room
    // alone.
    room.key = std::move(key);
    member.room = &room;
    member.send_text(room::you_host);
    log_("room " + std::to_string(room.number) + " opened by " + member.address());
    return Entry::hosts;
}

void Rooms::leave(Member& member, std::string_view for_other, std::string_view why) {
    // Clearing the pointer at once makes a second leave do nothing.
    Room* room = std::exchange(member.room, nullptr);
    if (room == nullptr) return;
    Member* other = room->host == &member ? room->joiner : room->host;
    // Logged before the erase, which destroys the room.
    log_closed(*room, room->host == &member ? "the host" : "the joiner", why);
    rooms_.erase(room->key);
    if (other == nullptr) return;
    other->room = nullptr;
    other->close(room::CloseCode::other_left, for_other);
}

void Rooms::relay(Member& from, std::string message) {
    if (from.room == nullptr) return;
    Member* other = from.room->host == &from ? from.room->joiner : from.room->host;
    if (other != nullptr) other->send_binary(std::move(message));
}

void Rooms::close_all(room::CloseCode code, std::string_view reason, std::string_view why) {
    // Members are gathered first and closed after the map is empty, so nothing that close sets off
    // can disturb the loop over the rooms.
    std::vector<Member*> members;
    for (auto& [key, room] : rooms_) {
        log_closed(room, "the server", why);
        for (Member* member : {room.host, room.joiner})
            if (member != nullptr) {
                member->room = nullptr;
                members.push_back(member);
            }
    }
    rooms_.clear();
    for (Member* member : members) member->close(code, reason);
}

void Rooms::log_closed(const Room& room, std::string_view who, std::string_view why) {
    log_("room " + std::to_string(room.number) + " closed after " +
         log_duration(std::chrono::steady_clock::now() - room.opened) + " (host " + room.host->address() +
         ", joiner " + (room.joiner != nullptr ? room.joiner->address() : std::string("none")) +
         "): " + std::string(who) + " " + std::string(why));
}

bool AddressCounts::take(const std::string& address) {
    // Looking up a new address adds it with count 0; a limit of 0 would leave that entry behind
    // without the erase below.
    int& count = counts_[address];
    if (count >= limit_) {
        if (count == 0) counts_.erase(address);
        return false;
    }
    ++count;
    return true;
}

void AddressCounts::give_back(const std::string& address) {
    const auto found = counts_.find(address);
    if (found == counts_.end()) return;
    // Entries go at zero, so the map holds only addresses with open connections.
    if (--found->second <= 0) counts_.erase(found);
}

std::string log_duration(std::chrono::steady_clock::duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    // Whole units, rounded down: 7,500 s gives 2 h, and 125 min % 60 leaves 5 min.
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
}

}  // namespace vornlisk::server
