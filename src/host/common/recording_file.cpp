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
    path_ = path;
    // Created exclusively, so that a file that appeared since the check is
    // not written over either.
    const os::Opening created = os::create_file(path);
    if (created.file.is_open()) file_.open(path, std::ios::binary | std::ios::trunc);
    if (!created.file.is_open() || !file_) {
        say_refusal(path, created.fault == os::Fault::exists ? exists : created.reason.c_str());
        return false;
    }
    recorder_.emplace(file_);
    return true;
}

bool RecordingFile::finish() {
    if (!recorder_) return true;
    file_.flush();
    if (file_) return true;
    std::fprintf(stderr, "vornlisk: cannot write %s\n", utf8_text(path_).c_str());
    return false;
}

}  // namespace vornlisk
