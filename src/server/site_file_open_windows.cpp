#include <windows.h>

#include <string>

#include "server/site_files.h"

// The site's files on Windows: a reparse point (a symbolic link, a
// junction) is followed only where it leads inside the folder, as links are
// on POSIX systems, and only a plain file is served. The system itself says
// where an open file lies, every link on the way resolved.
namespace vornlisk::server {

namespace {

std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The final path of an open file or folder; empty when the system cannot tell.
std::wstring final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

HANDLE open_for_reading(const std::filesystem::path& path, DWORD flags) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

}  // namespace

std::optional<SiteFile> Site::open_inside(const std::string& relative) const {
    const HANDLE folder = open_for_reading(folder_, FILE_FLAG_BACKUP_SEMANTICS);
    if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
    std::wstring inside = final_path(folder);
    CloseHandle(folder);
    if (inside.empty()) return std::nullopt;
    if (!inside.ends_with(L'\\')) inside += L'\\';
    const HANDLE handle = open_for_reading(folder_ / utf8_path(relative), FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    constexpr DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    if (!final_path(handle).starts_with(inside) || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & not_plain) != 0) {
        CloseHandle(handle);
        return std::nullopt;
    }
    SiteFile file;
    file.descriptor = reinterpret_cast<std::intptr_t>(handle);
    file.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return file;
}

}  // namespace vornlisk::server
