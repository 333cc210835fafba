#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/common/shot_folder.h"
#include "host/common/shot_name.h"
#include "platform/utf8_path.h"

// The shots folder on Windows: the same rules as on POSIX systems, with a
// reparse point (a symbolic link, a junction, a mount point) taken for a
// link. Windows has no folder descriptors to walk a name from, so each part
// of the way is looked at by its path before it is used, and the file is
// written under a fresh partial name created exclusively (CREATE_NEW, which
// never follows a link at the name) and moved into place.
namespace vornlisk {

namespace {

constexpr DWORD missing = INVALID_FILE_ATTRIBUTES;

bool is_link(DWORD attributes) {
    return attributes != missing && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The words the C library has for the usual faults, as on POSIX systems.
std::string reason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::strerror(ENOENT);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return std::strerror(EACCES);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::strerror(EEXIST);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::strerror(ENOSPC);
        case ERROR_DIRECTORY:
            return std::strerror(ENOTDIR);
        case ERROR_FILENAME_EXCED_RANGE:
            return std::strerror(ENAMETOOLONG);
        default:
            return "Windows error " + std::to_string(error);
    }
}

struct Place {
    std::filesystem::path folder;  // empty when a part of the way is missing or not a folder
    std::filesystem::path file;
    std::string link;  // the part of the way that is a link, if one is
    bool leaf_is_link = false;
    DWORD error = 0;  // why the way is not there
};

Place find_place(const std::filesystem::path& root, std::string_view name) {
    std::vector<std::string_view> parts = name_parts(name);
    Place place;
    const std::string leaf = parts.empty() ? "" : std::string(parts.back());
    if (!parts.empty()) parts.pop_back();
    std::filesystem::path folder = root;
    std::string way;
    for (const std::string_view part : parts) {
        way += way.empty() ? std::string(part) : "/" + std::string(part);
        folder /= utf8_path(part);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (is_link(attributes)) {
            place.link = way;
            return place;
        }
        if (attributes == missing || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            place.error = attributes == missing ? GetLastError() : ERROR_DIRECTORY;
            return place;
        }
    }
    place.folder = folder;
    place.file = folder / utf8_path(leaf);
    if (is_link(GetFileAttributesW(place.file.c_str()))) {
        place.link = way.empty() ? leaf : way + "/" + leaf;
        place.leaf_is_link = true;
    }
    return place;
}

std::string write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return reason(GetLastError());
        bytes = bytes.subspan(written);
    }
    return {};
}

}  // namespace

ShotFolder::~ShotFolder() = default;

std::string ShotFolder::open(const std::filesystem::path& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == missing) return reason(GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::strerror(ENOTDIR);
    std::error_code error;
    // The names are taken from the folder as it was opened, whatever the
    // current folder becomes.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    root_ = error ? folder : absolute;
    path_ = folder;
    return {};
}

std::string ShotFolder::leaving_fault(const std::string& name) const {
    if (std::string fault = shot_name_fault(name); !fault.empty()) return fault;
    const Place place = find_place(root_, name);
    return place.link.empty() ? std::string() : shot_link_fault(name, place.link, place.leaf_is_link);
}

bool ShotFolder::taken(const std::string& name) const {
    const Place place = find_place(root_, name);
    if (place.folder.empty()) return true;
    if (GetFileAttributesW(place.file.c_str()) != missing) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

ShotFolder::Written ShotFolder::write_file(const std::string& name, std::span<const std::uint8_t> bytes,
                                           Existing existing) const {
    if (std::string fault = shot_name_fault(name); !fault.empty()) return {fault};
    const Place place = find_place(root_, name);
    if (!place.link.empty()) return {"\"" + place.link + "\" is a symbolic link (not followed)"};
    if (place.folder.empty()) return {reason(place.error)};
    if (const DWORD attributes = GetFileAttributesW(place.file.c_str()); attributes != missing) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
            return {"not a regular file"};
        if (existing == Existing::keep) return {std::strerror(EEXIST), true};
    }

    std::filesystem::path partial;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        partial = place.folder / partial_shot_name();
        file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return {reason(GetLastError())};
    }
    if (file == INVALID_HANDLE_VALUE) return {"no free partial file name"};
    std::string fault = write_all(file, bytes);
    if (!CloseHandle(file) && fault.empty()) fault = reason(GetLastError());
    Written written{fault};
    if (fault.empty()) {
        const DWORD replace = existing == Existing::replace ? MOVEFILE_REPLACE_EXISTING : 0;
        if (!MoveFileExW(partial.c_str(), place.file.c_str(), replace | MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = GetLastError();
            written.fault = reason(error);
            written.name_taken =
                (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) && existing == Existing::keep;
        }
    }
    if (!written.fault.empty()) DeleteFileW(partial.c_str());
    return written;
}

}  // namespace vornlisk
