/*
 * Parses a decimal text with from_chars, then checks its range.
 */
#include "host/common/integer_text.h"

#include <charconv>

namespace vornlisk {

std::optional<std::int64_t> parse_integer_in_range(std::string_view text, std::int64_t min,
                                                   std::int64_t max) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first foreign character, so "12x" leaves stop short of end.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace vornlisk
