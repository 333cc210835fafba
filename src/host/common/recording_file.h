#pragma once

#include <filesystem>
#include <fstream>
#include <optional>

#include "host/common/script.h"

namespace vornlisk {

// The --record file and the recorder that writes the session into it.
class RecordingFile {
public:
    // Whether a recording may not go to path, said in one line, before
    // anything starts: one that exists is refused, as a screenshot never
    // goes over a file.
    static bool refused(const std::filesystem::path& path);
    // Creates the file as a new one; false, with one line said, when it
    // exists or cannot be written.
    bool open(const std::filesystem::path& path);
    // Null until open succeeded.
    ScriptRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }
    // Every event reaches the file as it is recorded, so that however the
    // program ends the file holds all up to it. Writes out what is left; false, with one line said, when some
    // of the recording was lost.
    bool finish();

private:
    std::filesystem::path path_;
    std::ofstream file_;
    std::optional<ScriptRecorder> recorder_;
};

}  // namespace vornlisk
