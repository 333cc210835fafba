#pragma once

#include <sys/types.h>

#include <string>

namespace vornlisk::testing {

// An X display of the test's own (Xvfb) for as long as it lives; name() is
// empty when Xvfb could not be started.
class OwnDisplay {
public:
    OwnDisplay();
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace vornlisk::testing
