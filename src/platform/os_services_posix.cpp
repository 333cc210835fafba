#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os_services.h"

namespace vornlisk::os {

namespace {

Fault fault_of(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return Fault::refused;
        case ENAMETOOLONG:
            return Fault::too_long;
        case EEXIST:
            return Fault::exists;
        case ELOOP:
            return Fault::not_plain;
        default:
            return Fault::other;
    }
}

// Plain descriptors: drive A: keeps a read buffer of its own, and stdio
// would add a second one, its allocation and its locking to every open.
Opening open_descriptor(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return {File(fd), Fault::none, {}};
    const int error = errno;
    return {File(), fault_of(error), std::strerror(error)};
}

}  // namespace

File::~File() {
    if (handle_ != -1) ::close(static_cast<int>(handle_));
}

std::ptrdiff_t File::read(std::span<std::uint8_t> into) {
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(handle_), into.data(), into.size());
        if (count >= 0 || errno != EINTR) return count;
    }
}

bool File::write_all(std::span<const std::uint8_t> bytes, std::string& reason) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            reason = count < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

// O_NOFOLLOW keeps a link put in the file's place after the look from being
// followed.
Opening open_plain_file(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        const int error = errno;
        return {File(), fault_of(error), std::strerror(error)};
    }
    if (!S_ISREG(status.st_mode)) return {File(), Fault::not_plain, "not a regular file"};
    return open_descriptor(path, O_RDWR | O_NOFOLLOW);
}

Opening open_file(const std::filesystem::path& path, Access access) {
    return open_descriptor(path, access == Access::read_write ? O_RDWR : O_RDONLY);
}

Opening create_file(const std::filesystem::path& path) {
    return open_descriptor(path, O_RDWR | O_CREAT | O_EXCL);
}

std::FILE* open_stream(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

// The kernel's link names the running binary itself, wherever it was
// started from and through whatever links.
std::filesystem::path program_path() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

// POSIX systems hand the program its arguments as the bytes they were typed
// in, UTF-8 on any system set up for it.
std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

// A terminal shows UTF-8 as it is, and only a terminal opens one.
void prepare_console() {}

void finish_console(int) {}

}  // namespace vornlisk::os
