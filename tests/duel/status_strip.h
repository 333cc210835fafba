#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string_view>

namespace vornlisk::testing {

// A bar's interior and the colour of its owner.
struct StripBar {
    std::string_view name;
    int left, right, top, bottom, owner_colour;
};

constexpr StripBar bryx_hit_bar{"BRYX HP", 185, 229, 1, 5, 3};
constexpr StripBar bryx_magic_bar{"BRYX MP", 185, 229, 9, 13, 3};
constexpr StripBar kaldren_hit_bar{"KALDREN HP", 261, 305, 1, 5, 7};
constexpr StripBar kaldren_magic_bar{"KALDREN MP", 261, 305, 9, 13, 7};

using PixelReader = std::function<int(int x, int y)>;

// Interior columns up to R - value in the owner colour, the rest in colour 1.
::testing::AssertionResult bar_shows(const PixelReader& pixel, const StripBar& bar, int value);

// On the installed machine: exactly one "*" per duellist, in the cell of the
// given kind (0: none), in colour 3 for BRYX and 4 for KALDREN.
void expect_markers(int kaldren_kind, int bryx_kind);

}  // namespace vornlisk::testing
