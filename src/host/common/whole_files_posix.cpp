/*
 * Reads small files whole and writes new ones through a partial file, reporting faults in the
 * system's words. Both ways work on an open descriptor that Descriptor closes on every return.
 * Reading checks kind and size on that descriptor, so what was looked at is what is read. Writing
 * fills and syncs the partial file before the final name appears.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/common/whole_files.h"

namespace vornlisk {

namespace {

// 65536 gives "64 KiB", 1000 gives "1000 bytes".
std::string size_text(std::size_t bytes) {
    return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes";
}

// Closes the descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // write() may take fewer bytes than offered; the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

WholeFile read_whole_file(const std::filesystem::path& path, std::size_t limit_bytes) {
    WholeFile file;
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait for one.
    const Descriptor in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) {
        // A missing file sets the fault as well, so a caller that accepts its absence has to look
        // at missing first.
        if (errno == ENOENT) file.missing = true;
        file.fault = std::strerror(errno);
        return file;
    }
    struct stat status {};
    if (::fstat(in.fd, &status) != 0) {
        file.fault = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        file.fault = "it is a folder";
    } else if (!S_ISREG(status.st_mode)) {
        file.fault = "it is not a plain file (a named pipe or a device)";
    } else if (static_cast<std::uintmax_t>(status.st_size) > limit_bytes) {
        file.fault = "larger than " + size_text(limit_bytes);
    }
    if (!file.fault.empty()) return file;
    // The file may grow while it is read: no more than the limit is taken.
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(in.fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            file.fault = std::strerror(errno);
            return file;
        }
        if (got == 0) break;
        file.bytes.append(block, static_cast<std::size_t>(got));
        // A file of exactly limit_bytes passes. On a fault from this loop, bytes may already hold
        // part of the file.
        if (file.bytes.size() > limit_bytes) {
            file.fault = "larger than " + size_text(limit_bytes);
            return file;
        }
    }
    return file;
}

std::string write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    // The partial file lies in the same folder, since neither a hard link nor a rename can cross
    // file systems.
    std::string partial = path.string() + ".partial-XXXXXX";
    const Descriptor out{::mkostemp(partial.data(), O_CLOEXEC)};
    if (out.fd < 0) return std::strerror(errno);
    const auto give_up = [&partial] {
        // Kept before unlink(), which may change errno.
        const int fault = errno;
        ::unlink(partial.c_str());
        return std::string(std::strerror(fault));
    };
    // The mode a file made by open() gets; mkostemp makes it private.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the mode becomes 0644. The sync comes before the name is given, so that
    // write errors still show while the partial file can be dropped.
    if (::fchmod(out.fd, 0666 & ~mask) != 0 || !write_all(out.fd, bytes) || ::fsync(out.fd) != 0)
        return give_up();
    // A hard link takes the name only where there is none; on a file system
    // without hard links the rename has to do.
    if (::link(partial.c_str(), path.c_str()) == 0) {
        ::unlink(partial.c_str());
        return {};
    }
    if (errno == EEXIST) {
        ::unlink(partial.c_str());
        return "exists";
    }
    if ((errno == EPERM || errno == EOPNOTSUPP) && ::rename(partial.c_str(), path.c_str()) == 0) return {};
    return give_up();
}

}  // namespace vornlisk
