/*
 * Checks that download_name_fault passes scripts whose shots have plain file names, and names the
 * script, line and path of a shot that has a folder in it.
 */
#include "host/web/download_names.h"

#include <gtest/gtest.h>

#include <string>

#include "host/common/script.h"

namespace vornlisk {
namespace {

struct NameCase {
    const char* script;
    std::string expected;
};

TEST(DownloadNames, a_shot_of_the_page_takes_a_plain_file_name) {
    const NameCase cases[] = {
        {"shot duel.png\n", ""},
        {"wait 10\nshot a.png\nshot b.png\n", ""},
        {"key z\n", ""},
        {"wait 10\nshot pictures/duel.png\n",
         "script demo.txt line 2: the page saves a shot as a download, which takes a plain file name, not "
         "pictures/duel.png"},
        {"shot a\\b.png\n",
         "script demo.txt line 1: the page saves a shot as a download, which takes a plain file name, not "
         "a\\b.png"},
    };
    for (const NameCase& c : cases) {
        const ParsedScript parsed = parse_script(c.script, "demo.txt");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(download_name_fault(parsed.script, "demo.txt"), c.expected) << c.script;
    }
}

}  // namespace
}  // namespace vornlisk
