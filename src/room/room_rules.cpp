/*
 * Cuts a request target down to a room name, accepts it only if it fits the naming rules, and
 * folds valid names to one lower-case form for comparison.
 */
#include "room/room_rules.h"

#include <algorithm>

namespace vornlisk::room {

namespace {

bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool valid_room_name(std::string_view name) {
    return !name.empty() && name.size() <= max_name_length &&
           std::all_of(name.begin(), name.end(), is_name_character);
}

std::string room_key(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::optional<std::string> room_name_from_target(std::string_view target) {
    // Without a '?', find gives npos and substr keeps the whole target.
    target = target.substr(0, target.find('?'));
    if (!target.starts_with(path_prefix)) return std::nullopt;
    const std::string_view name = target.substr(path_prefix.size());
    // The name keeps its case here; room_key folds it.
    if (!valid_room_name(name)) return std::nullopt;
    return std::string(name);
}

}  // namespace vornlisk::room
