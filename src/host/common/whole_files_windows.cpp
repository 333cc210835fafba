/*
 * Reads small files whole and writes new ones through a partial file that is moved into place.
 * Reading looks at the path first, then counts the bytes again as they arrive, since the file may
 * grow in between. Writing closes the partial file before moving or removing it, and takes each
 * error code before the clean-up can overwrite it.
 */
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "host/common/whole_files.h"
#include "platform/os_services.h"

namespace vornlisk {

namespace {

std::string size_text(std::size_t bytes) {
    return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

// Windows has no named pipes or devices among the files of a folder: what
// stands at a path is a file or a folder, and is looked at before it is read.
WholeFile read_whole_file(const std::filesystem::path& path, std::size_t limit_bytes) {
    WholeFile file;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        file.missing = true;
        file.fault = "no such file";
        return file;
    }
    if (std::filesystem::is_directory(status)) {
        file.fault = "it is a folder";
    } else if (!std::filesystem::is_regular_file(status)) {
        file.fault = "it is not a plain file";
    } else if (std::filesystem::file_size(path, error) > limit_bytes) {
        file.fault = "larger than " + size_text(limit_bytes);
    }
    if (!file.fault.empty()) return file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.fault = std::strerror(errno);
        return file;
    }
    char block[4096];
    // The last block is usually short: read() fails on it but gcount() tells what came. A file of
    // 5000 bytes gives 4096, then 904, then 0, which ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        file.bytes.append(block, static_cast<std::size_t>(in.gcount()));
        if (file.bytes.size() > limit_bytes) {
            file.fault = "larger than " + size_text(limit_bytes);
            return file;
        }
    }
    // Reaching the end sets only the eof and fail bits; bad() means that reading itself failed.
    if (in.bad()) file.fault = std::strerror(errno);
    return file;
}

std::string write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path partial = path;
    // The process id keeps two programs writing the same path from sharing a partial file.
    partial += L".partial-" + std::to_wstring(GetCurrentProcessId());
    std::FILE* out = os::open_stream(partial, "wx");
    if (out == nullptr) return std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Kept because fclose() may change errno.
    const int write_fault = errno;
    // Closing writes out what is still buffered, so a full disk may show only here. fclose()
    // stands first in the condition so that the file is closed after a failed write too.
    if (std::fclose(out) != 0 || !written) {
        const int fault = written ? errno : write_fault;
        _wremove(partial.c_str());
        return std::strerror(fault);
    }
    // Without MOVEFILE_REPLACE_EXISTING the move never goes over a file.
    if (MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD fault = GetLastError();
    _wremove(partial.c_str());
    if (fault == ERROR_ALREADY_EXISTS || fault == ERROR_FILE_EXISTS) return "exists";
    return std::system_category().message(static_cast<int>(fault));
}

}  // namespace vornlisk
