// Any bytes as a settings file: the reader never crashes or hangs, and
// what it says is at most a handful of warnings of one line each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/sdl/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const vornlisk::ReadSettings read = vornlisk::parse_settings(text, "fuzz.toml");
    if (read.warnings.size() > 11) std::abort();
    for (const std::string& warning : read.warnings)
        if (warning.empty() || warning.find('\n') != std::string::npos) std::abort();
    return 0;
}
