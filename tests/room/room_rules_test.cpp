/*
 * Checks by table how a request target becomes a room name and how two names are told to be the
 * same room. Both functions are called directly, so no server runs here.
 */
#include "room/room_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vornlisk::room {
namespace {

struct TargetCase {
    const char* target;
    std::optional<std::string> name;
};

TEST(RoomRules, target_names_a_room_only_in_the_allowed_letters_and_length) {
    // The length limit is met exactly by 26 letters and 6 digits, 32 characters. A query is cut
    // off before the name is judged, so "abc?x=1" still names abc.
    const TargetCase cases[] = {
        {"/room/abc", "abc"},
        {"/room/Tea-Time-7", "Tea-Time-7"},
        {"/room/abc?x=1", "abc"},
        {"/room/abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345"},
        {"/room/abcdefghijklmnopqrstuvwxyz0123456", std::nullopt},  // 33 characters
        {"/room/", std::nullopt},
        {"/room/a/b", std::nullopt},
        {"/room/a%20b", std::nullopt},
        {"/room/..", std::nullopt},
        {"/room/caf\xc3\xa9", std::nullopt},
        {"/rooms/abc", std::nullopt},
        {"room/abc", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
    };
    for (const TargetCase& c : cases) EXPECT_EQ(room_name_from_target(c.target), c.name) << c.target;
}

TEST(RoomRules, names_differing_in_case_are_one_room) {
    // The key's own spelling is left open; tests compare two keys only.
    EXPECT_EQ(room_key("Tea-Time-7"), room_key("tEA-tIME-7"));
    EXPECT_NE(room_key("tea"), room_key("tee"));
}

}  // namespace
}  // namespace vornlisk::room
