#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "server/site_files.h"

// Opening a file of the site on POSIX systems (site_file_open_windows.cpp
// on Windows).
namespace vornlisk::server {

std::optional<SiteFile> Site::open_inside(const std::string& relative) const {
    // Every link on the way resolved, the file must still lie inside the
    // folder: a link pointing out of it finds nothing.
    const std::string joined = (folder_ / relative).string();
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(joined.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    const std::string path = resolved.get();
    const std::string inside = folder_.string() + (folder_.string().ends_with('/') ? "" : "/");
    if (!path.starts_with(inside)) return std::nullopt;
    // Not blocking on a FIFO, not following a link swapped in since.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return std::nullopt;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    SiteFile file;
    file.descriptor = descriptor;
    file.size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

}  // namespace vornlisk::server
