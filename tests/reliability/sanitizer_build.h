#pragma once

namespace vornlisk::testing {

// Whether this build (the tests and the binary alike) has AddressSanitizer:
// its quarantine keeps freed blocks resident, so memory figures mean
// nothing there, and memcheck cannot run its binary.
constexpr bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace vornlisk::testing
