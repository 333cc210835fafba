// Any bytes as the parts of a request the server reads itself: the target
// (as a site file and as a room), Accept-Encoding, Sec-WebSocket-Protocol
// and X-Forwarded-For. Whatever they say, a site file stays a relative path
// without a "." or ".." part, a room name is a valid one, and an address
// is in its one spelling.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "room/room_rules.h"
#include "server/request_rules.h"

namespace {

void check_site_file(std::string_view target) {
    const auto file = vornlisk::server::site_file_from_target(target);
    if (!file) return;
    if (file->empty() || file->front() == '/' || file->back() == '/' ||
        file->find('\0') != std::string::npos || file->find('\\') != std::string::npos)
        std::abort();
    for (std::size_t start = 0; start <= file->size();) {
        const std::size_t slash = file->find('/', start);
        const std::string_view part = std::string_view(*file).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") std::abort();
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornlisk;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the part; the rest is its text.
    if (bytes.empty()) return 0;
    const std::string_view text = bytes.substr(1);
    switch (static_cast<unsigned char>(bytes[0]) % 4) {
        case 0: {
            check_site_file(text);
            const auto name = room::room_name_from_target(text);
            if (name && !room::valid_room_name(*name)) std::abort();
            break;
        }
        case 1:
            server::accepts_gzip(text);
            break;
        case 2:
            server::offers_subprotocol(text, room::subprotocol);
            break;
        case 3: {
            const auto client = server::forwarded_client(text);
            if (client && server::canonical_address(*client) != client) std::abort();
            break;
        }
    }
    server::content_type_of(text);
    return 0;
}
