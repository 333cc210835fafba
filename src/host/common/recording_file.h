#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "host/common/script.h"
#include "platform/os_services.h"

namespace vornlisk {

// The --record file and the recorder that writes the session into it.
class RecordingFile {
public:
    RecordingFile() : stream_(&buffer_) {}
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Whether a recording may not go to path, said in one line, before
    // anything starts: one that exists is refused, as a screenshot never
    // goes over a file.
    static bool refused(const std::filesystem::path& path);
    // Creates the file as a new one, and writes through what that made (a
    // link put at the name since is never followed); false, with one line
    // said, when it exists or cannot be written.
    bool open(const std::filesystem::path& path);
    // Null until open succeeded.
    ScriptRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }
    // Every event reaches the file as it is recorded, so that however the
    // program ends the file holds all up to it. False, with one line said,
    // when some of the recording was lost: a file that could not be written
    // (its reason said) is removed, one that outgrew what a script holds
    // stops where it would have and replays up to there.
    bool finish();

private:
    // Writes what the stream gives to the file; the first fault stops it.
    class Buffer : public std::streambuf {
    public:
        os::File file;
        std::string fault;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* bytes, std::streamsize count) override;
        int sync() override;

    private:
        std::vector<char> pending_;
    };

    std::filesystem::path path_;
    Buffer buffer_;
    std::ostream stream_;
    std::optional<ScriptRecorder> recorder_;
    bool outgrown_ = false;
};

}  // namespace vornlisk
