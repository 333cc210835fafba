/*
 * Checks how the server's command line becomes options, without starting a server. parse() builds
 * the argument array and hands it to parse_server_options; the tests then read either the options
 * or the error text. One test covers defaults and accepted values, the other a table of rejected
 * ones.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornlisk::server {
namespace {

// The program name goes in first, as in a real argv. The pointers refer to the strings in words,
// so they may be taken only after the insertion, which can move the strings.
ParsedServerOptions parse(std::vector<std::string> words) {
    words.insert(words.begin(), "vornlisk-server");
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    return parse_server_options(static_cast<int>(argv.size()), argv.data());
}

TEST(ServerOptions, defaults_and_every_limit_by_option) {
    const ParsedServerOptions defaults = parse({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults.options.port, 8027);
    EXPECT_EQ(defaults.options.listen_address, "");
    EXPECT_EQ(defaults.options.limits.max_per_address, 16);
    EXPECT_EQ(defaults.options.limits.upgrade_timeout, std::chrono::seconds(5));

    // The limits get different numbers, so a value stored in the wrong field shows up.
    // "--site=page" tries the form with an equals sign, the others the form with a separate word.
    const ParsedServerOptions set =
        parse({"--listen",  "[::1]:9000",         "--site=page", "--trusted-proxy",
               "127.0.0.1", "--max-per-address",  "3",           "--max-rooms",
               "4",         "--max-connections",  "5",           "--max-message",
               "6",         "--max-message-rate", "7",           "--upgrade-timeout",
               "0.25",      "--idle-timeout",     "9",           "--alone-timeout",
               "10.5"});
    ASSERT_TRUE(set.ok()) << set.error;
    const ServerOptions& options = set.options;
    // The brackets only keep the address apart from the port and are not part of the stored
    // address.
    EXPECT_EQ(options.listen_address, "::1");
    EXPECT_EQ(options.port, 9000);
    EXPECT_EQ(options.site, std::filesystem::path("page"));
    EXPECT_EQ(options.trusted_proxy, "127.0.0.1");
    EXPECT_EQ(options.limits.max_per_address, 3);
    EXPECT_EQ(options.limits.max_rooms, 4);
    EXPECT_EQ(options.limits.max_connections, 5);
    EXPECT_EQ(options.limits.max_message_bytes, 6u);
    EXPECT_EQ(options.limits.max_messages_per_second, 7);
    // Fractions of a second are kept: 0.25 becomes 250 ms here, and 10.5 becomes 10500 ms below.
    EXPECT_EQ(options.limits.upgrade_timeout, std::chrono::milliseconds(250));
    EXPECT_EQ(options.limits.idle_limit, std::chrono::seconds(9));
    EXPECT_EQ(options.limits.alone_limit, std::chrono::milliseconds(10'500));
    EXPECT_EQ(parse({"--listen", "127.0.0.1:0"}).options.listen_address, "127.0.0.1");
    EXPECT_EQ(parse({"--listen", "80"}).options.port, 80);
}

TEST(ServerOptions, bad_values_are_named) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--listen", "65536"}, "--listen needs [ADDRESS:]PORT"},
        {{"--listen", "::1:80"}, "--listen needs"},
        {{"--listen", "example.org:80"}, "--listen needs"},
        {{"--listen", "1.2.3.4:"}, "--listen needs"},
        {{"--trusted-proxy", "proxy"}, "--trusted-proxy needs a numeric address"},
        {{"--max-per-address", "0"}, "--max-per-address needs a whole number from 1"},
        {{"--max-rooms", "1e3"}, "--max-rooms needs a whole number"},
        {{"--upgrade-timeout", "0"}, "--upgrade-timeout needs a number of seconds"},
        {{"--idle-timeout", "1.2345"}, "--idle-timeout needs a number of seconds"},
        {{"--alone-timeout", "-1"}, "--alone-timeout needs a number of seconds"},
        {{"--alone-timeout", "1."}, "--alone-timeout needs a number of seconds"},
        {{"--site"}, "--site needs a value DIR"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--port", "1"}, "unknown option \"--port\""},
    };
    for (const auto& [words, start] : cases) {
        const ParsedServerOptions parsed = parse(words);
        // Only the start is compared, so the rest of the wording may change. An accepted value
        // fails here too, as an empty error starts with none of these texts.
        EXPECT_TRUE(parsed.error.starts_with(start)) << words[0] << ": " << parsed.error;
    }
}

}  // namespace
}  // namespace vornlisk::server
