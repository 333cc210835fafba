/*
 * Resolves a request target to a relative path and leaves opening, link checks and refusals to the
 * platform's open_inside.
 */
#include "server/site_files.h"

#include <string>

#include "server/request_rules.h"

namespace vornlisk::server {

Site::Site(const std::filesystem::path& folder) : folder_(std::filesystem::canonical(folder)) {
    // canonical already throws for a missing path, so this catches one that exists but is a plain
    // file.
    if (!std::filesystem::is_directory(folder_))
        throw std::filesystem::filesystem_error("not a folder", folder,
                                                std::make_error_code(std::errc::not_a_directory));
}

std::optional<SiteFile> Site::open(std::string_view target, bool gzip_accepted) const {
    const auto relative = site_file_from_target(target);
    if (!relative) return std::nullopt;
    std::optional<SiteFile> file;
    if (gzip_accepted && (file = open_inside(*relative + ".gz"))) file->gzipped = true;
    // A .gz that is missing or refused falls back to the plain file.
    if (!file) file = open_inside(*relative);
    if (file) file->content_type = content_type_of(*relative);
    return file;
}

}  // namespace vornlisk::server
