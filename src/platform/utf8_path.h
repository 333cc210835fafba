#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vornlisk {

// Paths to and from the program's text, which is UTF-8: on POSIX systems the
// bytes as they are, on Windows converted from and to the system's UTF-16
// names (a path made from a plain string would read it in the ANSI code
// page, which cannot hold every name).
inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace vornlisk
