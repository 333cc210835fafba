#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/os_services.h"

namespace vornlisk::os {

namespace {

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

Fault fault_of(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return Fault::refused;
        case ERROR_FILENAME_EXCED_RANGE:
            return Fault::too_long;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return Fault::exists;
        case ERROR_CANT_ACCESS_FILE:
        case ERROR_CANT_RESOLVE_FILENAME:
            return Fault::not_plain;
        default:
            return Fault::other;
    }
}

std::string utf8_of(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

// The system's message for the last error, without its line break.
std::string system_reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length == 0 ? "Windows error " + std::to_string(error) : utf8_of({text, length});
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

Opening failed() {
    const DWORD error = GetLastError();
    return {File(), fault_of(error), system_reason(error)};
}

// Others may read the file meanwhile, as on POSIX systems; deleting or
// renaming it while it is open is also let through, so that the player's
// own tools are not refused by a running game.
constexpr DWORD shared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

constexpr DWORD read_write = GENERIC_READ | GENERIC_WRITE;

// Whether prepare_console hid a console of the program's own.
bool console_hidden = false;

Opening open_handle(const std::filesystem::path& path, DWORD access, DWORD creation) {
    const HANDLE handle =
        CreateFileW(path.c_str(), access, shared, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    return {File(reinterpret_cast<std::intptr_t>(handle)), Fault::none, {}};
}

}  // namespace

File::~File() {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
}

std::ptrdiff_t File::read(std::span<std::uint8_t> into) {
    DWORD count = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1U << 30));
    if (!ReadFile(handle_of(handle_), into.data(), asked, &count, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(count);
}

bool File::write_all(std::span<const std::uint8_t> bytes, std::string& reason) {
    while (!bytes.empty()) {
        DWORD count = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        if (!WriteFile(handle_of(handle_), bytes.data(), asked, &count, nullptr) || count == 0) {
            reason = system_reason(GetLastError());
            return false;
        }
        bytes = bytes.subspan(count);
    }
    return true;
}

// FILE_FLAG_OPEN_REPARSE_POINT opens a link (or a junction, or any other
// reparse point) itself rather than what it leads to, and the attributes of
// what was opened then show what it is; a link put in the file's place after
// the look is not followed either.
Opening open_unlinked(const std::filesystem::path& path, DWORD access) {
    const HANDLE handle = CreateFileW(path.c_str(), access, shared, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    File file(reinterpret_cast<std::intptr_t>(handle));
    BY_HANDLE_FILE_INFORMATION information{};
    constexpr DWORD not_plain =
        FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    if (!GetFileInformationByHandle(handle, &information) || (information.dwFileAttributes & not_plain) != 0)
        return {File(), Fault::not_plain, "not a regular file"};
    return {std::move(file), Fault::none, {}};
}

Opening open_plain_file(const std::filesystem::path& path) { return open_unlinked(path, read_write); }

// Windows' C++ library does not resolve links when it makes a path
// canonical, so where a link would lead cannot be judged before it is
// followed: on Windows a link is never followed, as its reparse points are
// refused everywhere else.
Opening open_file(const std::filesystem::path& path, Access access) {
    return open_unlinked(path, access == Access::read_write ? read_write : GENERIC_READ);
}

// CREATE_NEW fails on a link at the path as on any other entry.
Opening create_file(const std::filesystem::path& path) { return open_handle(path, read_write, CREATE_NEW); }

// The C runtime's fopen takes names in the ANSI code page and knows no "x":
// the wide open, with _O_EXCL for a new file, under a stream.
std::FILE* open_stream(const std::filesystem::path& path, const char* mode) {
    const bool new_only = std::strchr(mode, 'x') != nullptr;
    const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | (new_only ? _O_EXCL : _O_TRUNC);
    const int fd = _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) _close(fd);
    return stream;
}

std::filesystem::path program_path() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

// The C runtime's argv is in the ANSI code page, which cannot hold every
// name: the wide command line, turned into UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8_of(wide[i]));
    LocalFree(wide);
    return arguments;
}

// A console program started from Explorer gets a console of its own, which
// it is then the only process attached to; the window hides it. Started
// from cmd or PowerShell, the console is theirs and shows the program's
// lines.
void prepare_console() {
    SetConsoleOutputCP(CP_UTF8);
    DWORD processes[2];
    console_hidden = GetConsoleProcessList(processes, 2) == 1 && ShowWindow(GetConsoleWindow(), SW_HIDE);
}

void finish_console(int exit_status) {
    if (!console_hidden || exit_status == 0) return;
    ShowWindow(GetConsoleWindow(), SW_SHOW);
    std::fputs("Press Enter to close this window.\n", stderr);
    std::getchar();
}

}  // namespace vornlisk::os
