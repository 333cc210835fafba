#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vornlisk::server {

// A file of the site, opened for a response. The descriptor (on Windows the
// file's HANDLE) is the caller's to close.
struct SiteFile {
    std::intptr_t descriptor = -1;
    std::uint64_t size = 0;
    std::string_view content_type;  // of the file asked for, also when gzipped
    bool gzipped = false;           // the .gz beside it is what was opened
};

// The folder the server serves at /. Only regular files inside it are
// served: a target naming anything else, or reaching outside it through a
// ".." or a symbolic link, finds nothing. Each system has a file of its own
// (site_file_open.cpp for POSIX systems, site_file_open_windows.cpp).
class Site {
public:
    // Throws std::filesystem::filesystem_error when the folder does not exist.
    explicit Site(const std::filesystem::path& folder);

    // The file a request target names, its .gz where the client accepts
    // gzip and one is beside it; nothing where there is no such file.
    std::optional<SiteFile> open(std::string_view target, bool gzip_accepted) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::optional<SiteFile> open_inside(const std::string& relative) const;

    std::filesystem::path folder_;  // canonical
};

}  // namespace vornlisk::server
