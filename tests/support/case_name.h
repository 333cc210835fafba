#pragma once

#include <string>

namespace vornlisk::testing {

// Names each case of a parameterised test by its `name` member. Kept outside
// INSTANTIATE_TEST_SUITE_P, whose own parameter a lambda written there would
// shadow.
inline constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace vornlisk::testing
