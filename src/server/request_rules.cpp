/*
 * Takes apart untyped text from a request: the target, a few headers and addresses. The header
 * readers share one splitter that cuts at commas and trims blanks, and compare entries from there.
 * Targets are decoded first and checked part by part afterwards, so the checks see the path as it
 * will be used. Text that breaks the rules gives nothing or false, never an exception of its own.
 */
#include "server/request_rules.h"

// inet_pton and inet_ntop: POSIX's header, or Windows sockets' one.
#if __has_include(<arpa/inet.h>)
#include <arpa/inet.h>
#else
#include <ws2tcpip.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>

namespace vornlisk::server {

namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone must stop here: substr throws when its start is npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Calls `each` with every comma-separated entry of a header, blanks trimmed.
template <typename Each>
void for_each_entry(std::string_view header, Each each) {
    while (true) {
        const std::size_t comma = header.find(',');
        // With no comma left, comma is npos and substr takes the rest. An empty header therefore
        // still gives one call, with an empty entry.
        each(trimmed(header.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        header.remove_prefix(comma + 1);
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quality value ("q=0.5") above zero; a malformed one counts as zero.
bool quality_above_zero(std::string_view parameters) {
    // Each pass drops everything up to the next ';', so the coding's name goes first and then one
    // parameter at a time. The first "q=" found decides; without one the loop runs out and the
    // entry counts as accepted.
    for (std::size_t semicolon = parameters.find(';'); semicolon != std::string_view::npos;
         semicolon = parameters.find(';')) {
        parameters.remove_prefix(semicolon + 1);
        const std::string_view parameter = trimmed(parameters.substr(0, parameters.find(';')));
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=')
            continue;
        const std::string_view value = trimmed(parameter.substr(2));
        // 0, 0., 0.0 to 0.000 are zero; 1 and 0.001 to 0.999 are not.
        if (value.empty() || (value[0] != '0' && value[0] != '1')) return false;
        bool nonzero = value[0] == '1';
        if (value.size() > 1) {
            // Five characters is the longest form, a digit, the point and three decimals, as in
            // "0.001".
            if (value[1] != '.' || value.size() > 5) return false;
            for (char c : value.substr(2)) {
                if (c < '0' || c > '9') return false;
                nonzero = nonzero || c != '0';
            }
        }
        return nonzero;
    }
    return true;
}

}  // namespace

std::optional<std::string> site_file_from_target(std::string_view target) {
    target = target.substr(0, target.find_first_of("?#"));
    if (!target.starts_with('/')) return std::nullopt;
    std::string path;
    for (std::size_t i = 1; i < target.size(); ++i) {
        char c = target[i];
        if (c == '%') {
            // Both hex digits must lie inside the target: "/a%4" has size 4 and its '%' at 2, so 2
            // + 2 >= 4 refuses it.
            if (i + 2 >= target.size()) return std::nullopt;
            const int high = hex_value(target[i + 1]);
            const int low = hex_value(target[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%2e" gives 2 * 16 + 14 = 46, a '.'. Decoding happens once, so "%252e" becomes the
            // literal text "%2e".
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so that "%00" and "%5C" are refused like the plain characters.
        if (c == '\0' || c == '\\') return std::nullopt;
        path += c;
    }
    // "/" leaves an empty path and becomes "index.html"; "/docs/" becomes "docs/index.html". This
    // must come before the loop below, which refuses empty parts.
    if (path.empty() || path.ends_with('/')) path += "index.html";
    for (std::string_view rest = path; !rest.empty();) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Parts are judged on the decoded path, so "/%2e%2e/x" is refused as "../x" is. An empty
        // part also covers "//x", whose path would otherwise start with '/' and be absolute.
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
        if (rest.empty()) return std::nullopt;
    }
    return path;
}

bool accepts_gzip(std::string_view accept_encoding) {
    bool accepted = false;
    for_each_entry(accept_encoding, [&accepted](std::string_view entry) {
        const std::string_view coding = trimmed(entry.substr(0, entry.find(';')));
        if (equal_ignoring_case(coding, "gzip") || equal_ignoring_case(coding, "x-gzip") || coding == "*")
            accepted = accepted || quality_above_zero(entry);
    });
    return accepted;
}

bool offers_subprotocol(std::string_view header, std::string_view name) {
    bool offered = false;
    // The comparison is exact, case included.
    for_each_entry(header, [&](std::string_view entry) { offered = offered || entry == name; });
    return offered;
}

std::optional<std::string> canonical_address(std::string_view text) {
    // inet_pton reads a NUL-terminated string: an address is never longer
    // than INET6_ADDRSTRLEN.
    std::array<char, INET6_ADDRSTRLEN> spelled{};
    // The size must stay below the array's, so that at least one of its zero bytes remains as the
    // terminator. A NUL inside the text would make inet_pton read only the part before it.
    if (text.empty() || text.size() >= spelled.size() || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::memcpy(spelled.data(), text.data(), text.size());
    std::array<char, INET6_ADDRSTRLEN> out{};
    in_addr v4{};
    if (inet_pton(AF_INET, spelled.data(), &v4) == 1) return inet_ntop(AF_INET, &v4, out.data(), out.size());
    in6_addr v6{};
    if (inet_pton(AF_INET6, spelled.data(), &v6) != 1) return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        return inet_ntop(AF_INET, &v4, out.data(), out.size());
    }
    return inet_ntop(AF_INET6, &v6, out.data(), out.size());
}

std::optional<std::string> forwarded_client(std::string_view x_forwarded_for) {
    // With a single entry there is no comma and the whole header is that entry.
    const std::size_t comma = x_forwarded_for.rfind(',');
    return canonical_address(
        trimmed(comma == std::string_view::npos ? x_forwarded_for : x_forwarded_for.substr(comma + 1)));
}

std::string_view content_type_of(std::string_view file_name) {
    struct Type {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Type types[] = {
        {".html", "text/html"},
        {".htm", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".wasm", "application/wasm"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".ico", "image/vnd.microsoft.icon"},
        {".wav", "audio/wav"},
        {".xml", "application/xml"},
    };
    const std::size_t slash = file_name.rfind('/');
    // The folder part is cut off first, so that the dot in "v1.2/readme" is not taken for the
    // start of an extension.
    const std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos)
        for (const Type& type : types)
            if (equal_ignoring_case(base.substr(dot), type.extension)) return type.type;
    return "application/octet-stream";
}

}  // namespace vornlisk::server
