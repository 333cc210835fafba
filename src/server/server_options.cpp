/*
 * Turns the command line into ServerOptions by way of one table that holds, for each option, its
 * name, its help line and a function that checks and stores its value. The parser finds the rule
 * for an argument, settles where its value comes from and calls that function, which answers with
 * an empty text or with what is wrong. The first fault ends the parsing. The help text is built
 * from the same table, so an option added there is both accepted and listed.
 */
#include "server/server_options.h"

#include <charconv>
#include <functional>
#include <string_view>
#include <vector>

#include "server/request_rules.h"

namespace vornlisk::server {

namespace {

using Apply = std::function<std::string(ServerOptions&, std::string_view)>;

// The texts are views, so they must outlive the table; the string literals it is built from do.
struct OptionRule {
    std::string_view name;
    std::string_view value_name;  // empty for a flag
    std::string_view help;
    // Stores the value; returns what is wrong with it, or an empty text.
    Apply apply;
};

// Accepts the number only when it fills the whole text: "12x" stops from_chars before the end and
// is refused, as are a leading space, a plus sign and a value too large for 64 bits. Both bounds
// are included.
std::optional<std::int64_t> whole_number(std::string_view text, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc() || end != text.data() + text.size() || value < min ||
        value > max)
        return std::nullopt;
    return value;
}

// "SECONDS" with up to three decimals ("5", "0.25"), as milliseconds.
std::optional<std::int64_t> milliseconds_of(std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    std::string fraction(dot == std::string_view::npos ? "" : text.substr(dot + 1));
    // A fourth decimal is refused rather than rounded away, and so are "5." and ".5".
    if (whole.empty() || fraction.size() > 3 || (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    // Zeros on the right turn the decimals into thousandths: "0.25" gives "250", so 0 * 1000 + 250
    // = 250 ms. Without a dot the fraction becomes "000".
    fraction.resize(3, '0');
    const auto seconds = whole_number(whole, 0, 86'400);
    const auto thousandths = whole_number(fraction, 0, 999);
    // from_chars reads a minus sign, so a fraction of "-00" would pass as 0; the search for
    // anything but digits refuses it.
    if (!seconds || !thousandths || fraction.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return *seconds * 1000 + *thousandths;
}

// Field is deduced from the member given, so one function serves limits of different integer
// types. The cast is unchecked: max must fit the field's type.
template <typename Field>
Apply count(Field ServerLimits::*field, std::int64_t min, std::int64_t max) {
    return [field, min, max](ServerOptions& options, std::string_view value) {
        const auto number = whole_number(value, min, max);
        if (!number)
            return "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                   ", not \"" + std::string(value) + "\"";
        options.limits.*field = static_cast<Field>(*number);
        return std::string();
    };
}

Apply duration(std::chrono::milliseconds ServerLimits::*field) {
    return [field](ServerOptions& options, std::string_view value) {
        const auto milliseconds = milliseconds_of(value);
        // milliseconds_of accepts "0" and "0.000", but a duration of zero is refused here.
        if (!milliseconds || *milliseconds == 0)
            return "needs a number of seconds from 0.001 to 86400, not \"" + std::string(value) + "\"";
        options.limits.*field = std::chrono::milliseconds(*milliseconds);
        return std::string();
    };
}

// The value is ignored; the parser has already refused one given to a flag.
Apply flag(bool ServerOptions::*field) {
    return [field](ServerOptions& options, std::string_view) {
        options.*field = true;
        return std::string();
    };
}

// "[ADDRESS:]PORT", the address numeric, IPv6 in brackets.
std::string apply_listen(ServerOptions& options, std::string_view value) {
    const std::string fault = "needs [ADDRESS:]PORT with a numeric address and a port up to 65535, not \"" +
                              std::string(value) + "\"";
    std::string_view address;
    std::string_view port = value;
    if (value.starts_with('[')) {
        // For "[::1]:8027" the mark is found at 4, which gives the address "::1" and the port
        // "8027".
        const std::size_t close = value.find("]:");
        if (close == std::string_view::npos) return fault;
        address = value.substr(1, close - 1);
        port = value.substr(close + 2);
    } else if (const std::size_t colon = value.rfind(':'); colon != std::string_view::npos) {
        address = value.substr(0, colon);
        port = value.substr(colon + 1);
        // The last colon was taken as the port's, so "::1:8027" leaves "::1" here: without
        // brackets, where the address ends would be a guess.
        if (address.find(':') != std::string_view::npos) return fault;  // IPv6 wants its brackets
    }
    const auto number = whole_number(port, 0, 65535);
    if (!number) return fault;
    // "8027" and ":8027" name no address and leave listen_address alone. Empty brackets do go to
    // the address check.
    if (!address.empty() || value.starts_with('[')) {
        const auto canonical = canonical_address(address);
        if (!canonical) return fault;
        options.listen_address = *canonical;
    }
    options.port = static_cast<std::uint16_t>(*number);
    return "";
}

// Built at the first call and kept until the program ends, so the parser may hold a pointer to a
// rule. The order here is the order in the help.
const std::vector<OptionRule>& option_rules() {
    static const std::vector<OptionRule> rules = {
        {"--help", "", "show this list and exit", flag(&ServerOptions::help)},
        {"--version", "", "print the version and exit", flag(&ServerOptions::version)},
        {"--listen", "[ADDRESS:]PORT",
         "where to listen (default: port 8027 on every address; 0: any free port)", apply_listen},
        {"--site", "DIR", "serve this folder's files at / (the page)",
         [](ServerOptions& options, std::string_view value) {
             if (value.empty()) return std::string("needs a folder");
             // Whether the folder can be served is found out only when run_server opens the site.
             options.site = std::filesystem::path(value);
             return std::string();
         }},
        {"--trusted-proxy", "ADDRESS", "count connections from this address by their X-Forwarded-For",
         [](ServerOptions& options, std::string_view value) {
             // Kept in canonical form because the listener compares it, as text, with the
             // canonical address of each peer.
             const auto address = canonical_address(value);
             if (!address) return "needs a numeric address, not \"" + std::string(value) + "\"";
             options.trusted_proxy = *address;
             return std::string();
         }},
        {"--max-per-address", "N", "connections held from one address (default 16)",
         count(&ServerLimits::max_per_address, 1, 1'000'000)},
        {"--max-rooms", "N", "rooms open at once (default 10000)",
         count(&ServerLimits::max_rooms, 1, 10'000'000)},
        {"--max-connections", "N", "connections held at once (default 20000)",
         count(&ServerLimits::max_connections, 1, 10'000'000)},
        {"--max-message", "BYTES", "a member's largest message (default 2048)",
         count(&ServerLimits::max_message_bytes, 1, 1 << 20)},
        {"--max-message-rate", "N", "messages a member may send in a second (default 500)",
         count(&ServerLimits::max_messages_per_second, 1, 10'000'000)},
        {"--upgrade-timeout", "SECONDS", "time for a connection to finish its request (default 5)",
         duration(&ServerLimits::upgrade_timeout)},
        {"--idle-timeout", "SECONDS", "a member silent this long is closed (default 30)",
         duration(&ServerLimits::idle_limit)},
        {"--alone-timeout", "SECONDS", "a host alone in its room this long is sent away (default 600)",
         duration(&ServerLimits::alone_limit)},
    };
    return rules;
}

}  // namespace

// A repeated option is applied each time, so for a plain value the last one wins. On a fault, the
// options stored before it stay in the result beside the error.
ParsedServerOptions parse_server_options(int argc, const char* const* argv) {
    ParsedServerOptions parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (argument.starts_with("--") && argument.find('=') != std::string_view::npos) {
            // Split at the first equals sign, so a value may hold others: "--site=/a=b" gives the
            // folder "/a=b".
            name = argument.substr(0, argument.find('='));
            value = argument.substr(argument.find('=') + 1);
        }
        if (name == "-h") name = "--help";
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : option_rules())
            if (candidate.name == name) rule = &candidate;
        if (rule == nullptr) {
            parsed.error = "unknown option \"" + std::string(argument) + "\" (see --help)";
            return parsed;
        }
        if (rule->value_name.empty() && value) {
            parsed.error = std::string(name) + " takes no value";
            return parsed;
        }
        // "--max-rooms=" has a value, though an empty one, and so does not take the next argument;
        // the rule's own check judges it.
        if (!rule->value_name.empty() && !value) {
            if (i + 1 == argc) {
                parsed.error = std::string(name) + " needs a value " + std::string(rule->value_name);
                return parsed;
            }
            // The next argument is taken whatever it looks like, even when it starts with "--",
            // and the loop then skips it.
            value = argv[++i];
        }
        if (std::string fault = rule->apply(parsed.options, value.value_or("")); !fault.empty()) {
            parsed.error = std::string(name) + " " + fault;
            return parsed;
        }
    }
    return parsed;
}

std::string server_help_text() {
    std::string text =
        "usage: vornlisk-server [options]\n"
        "Pairs two Vornlisk games by a room name (ws://HOST:PORT/room/NAME) and relays their messages.\n";
    for (const OptionRule& rule : option_rules()) {
        // Both beginnings are six characters wide, which keeps the long names in one column.
        std::string left = rule.name == "--help" ? "  -h, " : "      ";
        left += rule.name;
        if (!rule.value_name.empty()) left += " " + std::string(rule.value_name);
        // Pads to column 34, where the explanations start; a longer left side still gets one space
        // after it.
        left.resize(std::max<std::size_t>(left.size() + 1, 34), ' ');
        text += left + std::string(rule.help) + "\n";
    }
    return text;
}

// VORNLISK_VERSION must be a string literal, since it is joined to its neighbours at compile time.
std::string server_version_text() { return "vornlisk-server " VORNLISK_VERSION "\n"; }

}  // namespace vornlisk::server
