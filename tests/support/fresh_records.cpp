#include <gtest/gtest.h>

#include "data/records.h"

namespace vornlisk::testing {
namespace {

// Puts every game record back to its value at program start before each
// test, ahead of the test's fixture, so that no test inherits what an
// earlier one left.
class FreshRecords : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset_records(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRecords);
    return true;
}();

}  // namespace
}  // namespace vornlisk::testing
