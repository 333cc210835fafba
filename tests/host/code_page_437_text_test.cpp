#include "host/common/code_page_437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vornlisk {
namespace {

struct TextCase {
    const char* utf8;
    std::string expected;
};

TEST(TypedText, becomes_code_page_437_and_drops_what_it_lacks) {
    const TextCase cases[] = {
        {"a", "a"},
        {"Z8", "Z8"},
        {" ~", " ~"},
        {"\xC3\xA9", "\x82"},  // é
        {"\xC3\xBC"
         "5",
         "\x81"
         "5"},                     // ü then 5
        {"\xE2\x96\x91", "\xB0"},  // light shade
        {"\xC2\xA0", "\xFF"},      // no-break space
        {"\xE2\x82\xAC", ""},      // the euro sign is not in the code page
        {"\xF0\x9F\x98\x80", ""},  // nor is an emoji
        {"\xC3", ""},              // a sequence cut short
        {"\xC3"
         "a",
         "a"},             // a broken sequence keeps what follows
        {"\x80x", "x"},    // a stray continuation byte
        {"\xFF\xFE", ""},  // bytes that start nothing
    };
    for (const TextCase& c : cases) EXPECT_EQ(code_page_437_of(c.utf8), c.expected) << c.utf8;
}

}  // namespace
}  // namespace vornlisk
