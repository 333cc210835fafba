#pragma once

#include <filesystem>

namespace vornlisk {

// Hands out the names of the screenshots taken by a key: vornlisk-0001.png,
// vornlisk-0002.png, ... in a folder, never one that names a file already;
// an empty path once the numbers have run out.
class ScreenshotNames {
public:
    explicit ScreenshotNames(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path next();

private:
    std::filesystem::path folder_;
    int last_number_ = 0;
};

}  // namespace vornlisk
