// Any bytes as a network message: the decoder either refuses them with a
// reason or gives a message whose encoding is exactly those bytes, so that
// nothing it took in was read past, dropped or made up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "host/net/net_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornlisk;
    const DecodedMessage decoded = decode_message(std::span<const std::uint8_t>(data, size));
    if (!decoded.ok()) {
        if (decoded.error.empty() || decoded.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> again = encode_message(decoded.message);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
