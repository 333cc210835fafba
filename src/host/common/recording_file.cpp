/*
 * Records a session into a newly created file. The recorder writes to stream_, whose Buffer
 * collects bytes in pending_ and passes them to the file on each flush. Write errors stay in the
 * buffer's fault until finish reports them.
 */
#include "host/common/recording_file.h"

#include <cstdio>
#include <system_error>

#include "platform/os_services.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace {

constexpr const char* exists = "the file exists (a recording never writes over a file)";

void say_refusal(const std::filesystem::path& path, const char* reason) {
    std::fprintf(stderr, "vornlisk: --record %s: %s\n", utf8_text(path).c_str(), reason);
}

}  // namespace

bool RecordingFile::refused(const std::filesystem::path& path) {
    std::error_code error;
    // A link that leads nowhere counts: creating the file would follow it.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (!std::filesystem::exists(status) && !std::filesystem::is_symlink(status)) return false;
    say_refusal(path, exists);
    return true;
}

bool RecordingFile::open(const std::filesystem::path& path) {
    // Set first, because the recorder's callback and finish both name the file by it.
    path_ = path;
    // Created exclusively, so that a file that appeared since the check is
    // not written over either.
    os::Opening created = os::create_file(path);
    if (!created.file.is_open()) {
        say_refusal(path, created.fault == os::Fault::exists ? exists : created.reason.c_str());
        return false;
    }
    buffer_.file = std::move(created.file);
    // The callback holds this, which stays valid because the class cannot be copied. It marks the
    // recording as cut short, so finish returns false but keeps the file.
    recorder_.emplace(stream_, [this] {
        outgrown_ = true;
        std::fprintf(
            stderr,
            "vornlisk: --record %s: the session outgrew what a script holds (%zu MiB, %zu commands, 7 "
            "days); the recording stops here and replays up to here\n",
            utf8_text(path_).c_str(), max_script_bytes >> 20, max_script_commands);
    });
    return true;
}

bool RecordingFile::finish() {
    if (!recorder_) return true;
    // Pushes out what is still pending, so that the fault checked next covers the last bytes too.
    stream_.flush();
    if (buffer_.fault.empty()) return !outgrown_;
    std::fprintf(stderr, "vornlisk: cannot write %s: %s (the recording is removed)\n",
                 utf8_text(path_).c_str(), buffer_.fault.c_str());
    // Replaced before the removal, since some systems do not delete a file that is open.
    buffer_.file = os::File();
    // What stands at the name now, unless a link was put there meanwhile.
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path_, error)))
        std::filesystem::remove(path_, error);
    return false;
}

// No put area is set, so single characters arrive here one by one; eof adds nothing and still
// counts as success.
RecordingFile::Buffer::int_type RecordingFile::Buffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize RecordingFile::Buffer::xsputn(const char* bytes, std::streamsize count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    return count;
}

// After the first fault nothing more is written, and pending bytes are dropped. It returns 0 even
// then, so the stream stays good and the fault text alone tells of the loss.
int RecordingFile::Buffer::sync() {
    if (fault.empty() && !pending_.empty() &&
        !file.write_all({reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size()}, fault) &&
        fault.empty())
        fault = "the write failed";
    pending_.clear();
    return 0;
}

}  // namespace vornlisk
