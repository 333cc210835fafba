#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornlisk {

// The whole text as a decimal integer within [min, max]: digits with an
// optional leading minus, nothing else; nullopt otherwise.
std::optional<std::int64_t> parse_integer_in_range(std::string_view text, std::int64_t min, std::int64_t max);

}  // namespace vornlisk
