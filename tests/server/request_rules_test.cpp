/*
 * Pins down how the server reads the text parts of a request: the target, the encoding and
 * subprotocol lists, the client addresses and the file extension. Each function is called directly
 * with plain strings, and a refusal shows as nullopt or false. Most tests walk a table of input
 * and expected result, and print the input when a row fails.
 */
#include "server/request_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vornlisk::server {
namespace {

TEST(RequestRules, a_target_names_a_file_inside_the_site_or_nothing) {
    // Query and fragment are dropped and a target ending in a slash gets index.html. Escapes are
    // decoded before the path is judged, so "/%41" gives "A" while "/%2e%2e/secret" is refused
    // like "/../secret". Dot segments and doubled slashes are refused, not tidied up:
    // "/./index.html" yields nothing.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/", "index.html"},
        {"/?v=3", "index.html"},
        {"/index.html#top", "index.html"},
        {"/vornlisk.wasm", "vornlisk.wasm"},
        {"/drive_a/Spell1.gif?x", "drive_a/Spell1.gif"},
        {"/docs/", "docs/index.html"},
        {"/a%20b.txt", "a b.txt"},
        {"/%41", "A"},
        {"/..", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/a/../../b", std::nullopt},
        {"/%2e%2e/secret", std::nullopt},
        {"/.%2E/secret", std::nullopt},
        {"/a/%2e%2e", std::nullopt},
        {"/a%2f..%2fb", std::nullopt},  // an escaped slash is still a slash
        {"/./index.html", std::nullopt},
        {"//etc/passwd", std::nullopt},
        {"/a//b", std::nullopt},
        {"/a%00b", std::nullopt},
        {"/a\\..\\b", std::nullopt},
        {"/a%", std::nullopt},
        {"/a%4", std::nullopt},
        {"/a%zz", std::nullopt},
        {"index.html", std::nullopt},
        {"http://example.org/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [target, file] : cases) EXPECT_EQ(site_file_from_target(target), file) << target;
}

TEST(RequestRules, gzip_is_accepted_by_name_or_star_with_a_quality_above_zero) {
    // A quality of zero is a refusal however it is written, and one that is out of range or no
    // number counts as a refusal too. "gzipped" shows that the whole coding name is compared, not
    // its beginning.
    const std::pair<const char*, bool> cases[] = {
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {"x-gzip", true},
        {"*", true},
        {"gzip;q=0.001", true},
        {"gzip;q=1", true},
        {"", false},
        {"identity", false},
        {"br, deflate", false},
        {"gzip;q=0", false},
        {"gzip;q=0.000", false},
        {"gzip ; q=0.0", false},
        {"gzip;q=2", false},
        {"gzip;q=abc", false},
        {"gzipped", false},
        {"*;q=0", false},
    };
    for (const auto& [header, accepted] : cases) EXPECT_EQ(accepts_gzip(header), accepted) << header;
}

TEST(RequestRules, the_subprotocol_is_one_entry_of_the_list) {
    EXPECT_TRUE(offers_subprotocol("vornlisk-room-1", "vornlisk-room-1"));
    EXPECT_TRUE(offers_subprotocol("chat, vornlisk-room-1 ", "vornlisk-room-1"));
    // The offered name begins with the wanted one, so a mere substring search would wrongly match.
    EXPECT_FALSE(offers_subprotocol("vornlisk-room-10", "vornlisk-room-1"));
    EXPECT_FALSE(offers_subprotocol("", "vornlisk-room-1"));
}

TEST(RequestRules, addresses_have_one_spelling_and_the_proxy_adds_the_last) {
    // An IPv4 address mapped into IPv6 comes out as plain IPv4, so one client cannot appear under
    // two spellings.
    const std::pair<const char*, std::optional<std::string>> addresses[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"2001:DB8:0:0::1", "2001:db8::1"},
        {"192.0.2.256", std::nullopt},
        {"example.org", std::nullopt},
        {" 192.0.2.1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, canonical] : addresses) EXPECT_EQ(canonical_address(text), canonical) << text;
    // Just the last entry counts, since earlier ones are whatever the client sent. When the last
    // is no address the result is nullopt, with no falling back to the entry before it.
    const std::pair<const char*, std::optional<std::string>> forwarded[] = {
        {"203.0.113.9", "203.0.113.9"},
        {"10.0.0.1, 203.0.113.9", "203.0.113.9"},
        {"made-up, 2001:db8::7 ", "2001:db8::7"},
        {"203.0.113.9, made-up", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [header, client] : forwarded) EXPECT_EQ(forwarded_client(header), client) << header;
}

TEST(RequestRules, content_types_by_extension) {
    EXPECT_EQ(content_type_of("index.html"), "text/html");
    EXPECT_EQ(content_type_of("vornlisk.js"), "text/javascript");
    EXPECT_EQ(content_type_of("vornlisk.wasm"), "application/wasm");
    EXPECT_EQ(content_type_of("drive_a/Spell1.GIF"), "image/gif");
    // The dot belongs to a folder name, so it starts no extension.
    EXPECT_EQ(content_type_of("a.b/c"), "application/octet-stream");
    EXPECT_EQ(content_type_of("README"), "application/octet-stream");
}

}  // namespace
}  // namespace vornlisk::server
