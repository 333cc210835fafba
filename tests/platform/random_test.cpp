/*
 * Checks the random generator and the two rounding helpers against known results. The generator
 * keeps its state in the machine, so each of its tests builds a TestMachine first, while the
 * rounding tests need none.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/test_machine.h"

namespace vornlisk::testing {
namespace {

TEST(RandomUnit, draws_the_same_sequence_from_the_start_state) {
    TestMachine t;
    EXPECT_FLOAT_EQ(random_unit(), 0.7055475f);
    // The value drawn is this state over 2^24: 11837123 / 16777216 is about 0.7055475.
    EXPECT_EQ(t.machine.random.state, 11'837'123u);
    for (float expected : {0.5334240f, 0.5795186f, 0.2895625f, 0.3019480f})
        EXPECT_FLOAT_EQ(random_unit(), expected);
}

TEST(RandomUnit, stays_below_one_and_within_24_bits) {
    TestMachine t;
    for (int i = 0; i < 100'000; ++i) {
        const float x = random_unit();
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
        ASSERT_LT(t.machine.random.state, 1u << 24);
    }
}

TEST(RoundToInt, rounds_to_nearest_with_halves_to_even) {
    const std::pair<double, std::int16_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-0.5, 0},  {-2.5, -2},       {0.5, 0},           {1.5, 2},
        {2.4, 2}, {2.6, 3}, {-2.6, -3}, {32767.0, 32767}, {-32768.0, -32768}, {0.49999999, 0},
    };
    for (const auto& [x, expected] : cases) EXPECT_EQ(round_to_int(x), expected) << x;
}

// Beyond 16 bits the result is the value modulo 65536 read as signed: 65537 leaves 1 and -32769
// leaves 32767. 1e300 must agree with its own remainder, and infinity and NaN, which have none,
// give 0.
TEST(RoundToInt, keeps_the_low_word_of_values_beyond_16_bits) {
    const std::pair<double, std::int16_t> cases[] = {
        {32768.0, -32768},
        {65537.0, 1},
        {-32769.0, 32767},
        {1e300, round_to_int(std::fmod(1e300, 65536.0))},
        {std::numeric_limits<double>::infinity(), 0},
        {std::nan(""), 0},
    };
    for (const auto& [x, expected] : cases) EXPECT_EQ(round_to_int(x), expected) << x;
}

TEST(FloorToInt, gives_the_largest_whole_number_not_above) {
    const std::pair<double, double> cases[] = {
        {-0.5, -1.0}, {0.5, 0.0}, {2.0, 2.0}, {-2.0, -2.0}, {7.99, 7.0}};
    for (const auto& [x, expected] : cases) EXPECT_EQ(floor_to_int(x), expected) << x;
}

}  // namespace
}  // namespace vornlisk::testing
