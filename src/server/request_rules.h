#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornlisk::server {

// What the server reads of an HTTP request itself; Beast parses the
// request, these take apart the few values the server acts on.

// The file a request target names inside the site folder, as a relative
// path: "/" and any path ending in "/" name that folder's index.html, the
// query and fragment are ignored and %XX escapes decoded. Nothing for a
// target that is not an absolute path, or has a "." or ".." part, an empty
// part, a NUL, a backslash or a malformed escape.
std::optional<std::string> site_file_from_target(std::string_view target);

// Whether an Accept-Encoding header accepts gzip (by name or "*", with a
// quality above zero).
bool accepts_gzip(std::string_view accept_encoding);

// Whether a Sec-WebSocket-Protocol header offers the protocol `name`.
bool offers_subprotocol(std::string_view header, std::string_view name);

// An IPv4 or IPv6 address in its one canonical spelling (an IPv4 address
// mapped into IPv6 as plain IPv4), or nothing for any other text.
std::optional<std::string> canonical_address(std::string_view text);

// The client's address in an X-Forwarded-For header: its last entry, the
// one the trusted proxy added. Nothing when that entry is no address.
std::optional<std::string> forwarded_client(std::string_view x_forwarded_for);

// The Content-Type of a file by its name's extension.
std::string_view content_type_of(std::string_view file_name);

}  // namespace vornlisk::server
