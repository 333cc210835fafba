#include "host/common/recording_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vornlisk {

bool RecordingFile::open(const std::filesystem::path& path) {
    path_ = path;
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        std::fprintf(stderr, "vornlisk: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    recorder_.emplace(file_);
    return true;
}

bool RecordingFile::finish() {
    if (!recorder_) return true;
    file_.flush();
    if (file_) return true;
    std::fprintf(stderr, "vornlisk: cannot write %s\n", path_.c_str());
    return false;
}

}  // namespace vornlisk
