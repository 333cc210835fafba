#pragma once

#include <string>

#include "host/common/shot_folder.h"

namespace vornlisk {

// Hands out the names of the screenshots taken by a key: vornlisk-0001.png,
// vornlisk-0002.png, ... in the shots folder, never one that names a file
// already; an empty name once the numbers have run out.
class ScreenshotNames {
public:
    // The folder must outlive the names.
    explicit ScreenshotNames(const ShotFolder& folder) : folder_(folder) {}
    std::string next();

private:
    const ShotFolder& folder_;
    int last_number_ = 0;
};

}  // namespace vornlisk
