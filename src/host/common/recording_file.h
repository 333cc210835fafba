#pragma once

#include <filesystem>
#include <fstream>
#include <optional>

#include "host/common/script.h"

namespace vornlisk {

// The --record file and the recorder that writes the session into it.
class RecordingFile {
public:
    // Creates the file (over an old one); false, with one line said, when it
    // cannot be written.
    bool open(const std::filesystem::path& path);
    // Null until open succeeded.
    ScriptRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }
    // Writes out what is left; false, with one line said, when some of the
    // recording was lost.
    bool finish();

private:
    std::filesystem::path path_;
    std::ofstream file_;
    std::optional<ScriptRecorder> recorder_;
};

}  // namespace vornlisk
