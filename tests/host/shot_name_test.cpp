#include "host/common/shot_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornlisk {
namespace {

// Names with blanks, which a script line cannot give (its words are parted
// by blanks), but which the rules refuse all the same.
TEST(ShotName, parts_ending_in_a_blank_or_naming_a_device_before_blanks_are_refused) {
    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"sub /x.png", "has the part \"sub \" ending in a dot or a blank"},
        {"prn .png", "has the part \"prn .png\", which is a device on Windows"},
        {"a/NUL  .txt.png", "which is a device"},
    };
    for (const auto& c : cases) EXPECT_NE(shot_name_fault(c.name).find(c.fault), std::string::npos) << c.name;
    for (const char* name : {"a .b.png", "con x.png", "sub/ x.png"})
        EXPECT_EQ(shot_name_fault(name), "") << name;
}

TEST(ShotName, both_slashes_part_a_name_on_every_system) {
    EXPECT_EQ(name_parts("a\\b/c\\\\.\\d.png"), (std::vector<std::string_view>{"a", "b", "c", "d.png"}));
}

TEST(ShotName, partial_names_are_fresh_and_refused_as_shots) {
    const std::string first = partial_shot_name(), second = partial_shot_name();
    EXPECT_NE(first, second);
    EXPECT_NE(shot_name_fault(first), "");  // no script can name a partial file as a shot
}

}  // namespace
}  // namespace vornlisk
