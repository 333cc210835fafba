#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/test_machine.h"

namespace vornlisk::testing {

// How a body ended and what it wrote to stderr meanwhile.
struct CapturedEnding {
    std::optional<ExitStatus> status;
    std::string error_output;
};

inline CapturedEnding run_capturing_stderr(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    const std::optional<ExitStatus> status = run_until_end(body);
    return {status, ::testing::internal::GetCapturedStderr()};
}

}  // namespace vornlisk::testing
