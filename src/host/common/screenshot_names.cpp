/*
 * Counts upward and skips the names the folder reports as taken, so one object never tries a
 * number twice.
 */
#include "host/common/screenshot_names.h"

#include <cstdio>

namespace vornlisk {

namespace {
constexpr int max_number = 99999;
}

std::string ScreenshotNames::next() {
    while (last_number_ < max_number) {
        char name[32];
        // Four digits are only the least width: 10000 is written with five.
        std::snprintf(name, sizeof name, "vornlisk-%04d.png", ++last_number_);
        if (!folder_.taken(name)) return name;
    }
    return {};
}

}  // namespace vornlisk
