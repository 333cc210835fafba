#include "host/common/screenshot_names.h"

#include <cstdio>
#include <system_error>

namespace vornlisk {

namespace {
constexpr int max_number = 99999;
}

std::filesystem::path ScreenshotNames::next() {
    while (last_number_ < max_number) {
        char name[32];
        std::snprintf(name, sizeof name, "vornlisk-%04d.png", ++last_number_);
        std::filesystem::path path = folder_ / name;
        std::error_code error;
        // A name whose state cannot be read counts as taken, so nothing is overwritten.
        if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)
            return path;
    }
    return {};
}

}  // namespace vornlisk
