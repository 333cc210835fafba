#include <windows.h>

#include <string>
#include <system_error>

#include "server/site_files.h"

// The site's files on Windows: a reparse point (a symbolic link, a
// junction) is followed only where it leads inside the folder, as links are
// on POSIX systems, and only a plain file is served.
namespace vornlisk::server {

namespace {

std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::optional<SiteFile> Site::open_inside(const std::string& relative) const {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(folder_ / utf8_path(relative), error);
    if (error) return std::nullopt;
    const std::wstring inside = folder_.native() + (folder_.native().ends_with(L'\\') ? L"" : L"\\");
    if (!path.native().starts_with(inside)) return std::nullopt;
    // The resolved path itself, not a reparse point put in its place since.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    constexpr DWORD not_plain =
        FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    if (!GetFileInformationByHandle(handle, &information) ||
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
