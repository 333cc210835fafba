#include "server/site_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "server/request_rules.h"

namespace vornlisk::server {

Site::Site(const std::filesystem::path& folder) : folder_(std::filesystem::canonical(folder)) {
    if (!std::filesystem::is_directory(folder_))
        throw std::filesystem::filesystem_error("not a folder", folder,
                                                std::make_error_code(std::errc::not_a_directory));
}

std::optional<SiteFile> Site::open(std::string_view target, bool gzip_accepted) const {
    const auto relative = site_file_from_target(target);
    if (!relative) return std::nullopt;
    std::optional<SiteFile> file;
    if (gzip_accepted && (file = open_inside(*relative + ".gz"))) file->gzipped = true;
    if (!file) file = open_inside(*relative);
    if (file) file->content_type = content_type_of(*relative);
    return file;
}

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
