#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

// What the program needs of the operating system beyond the C++ library:
// files opened without following a link, the running program's own path,
// its arguments and its console. Each system has a file of its own
// (os_services_posix.cpp, os_services_windows.cpp) and the build takes one;
// nothing else in the program asks which system it runs on.
namespace vornlisk::os {

// An open file, closed with the object.
class File {
public:
    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    File& operator=(File&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool is_open() const { return handle_ != -1; }
    // The count of bytes read into the span (0 at the file's end), or -1 when
    // the read failed.
    std::ptrdiff_t read(std::span<std::uint8_t> into);
    // Writes all the bytes; false, with the system's words for the fault in
    // reason, when it could not.
    bool write_all(std::span<const std::uint8_t> bytes, std::string& reason);

private:
    std::intptr_t handle_ = -1;
};

enum class Fault {
    none,
    refused,    // no permission, or a read-only file or filesystem
    too_long,   // the name is longer than the system takes
    exists,     // a file that must be new is there
    not_plain,  // a link (or another reparse point), a folder or a device stands at the path
    other,
};
struct Opening {
    File file;
    Fault fault = Fault::none;
    std::string reason;  // the system's own words for the fault
};

enum class Access { read_write, read };
// The regular file at the path, unless the path itself is a link (a symbolic
// link, or on Windows any reparse point): Fault::not_plain then.
Opening open_plain_file(const std::filesystem::path& path);
// The file at the path, through whatever links lead to it; on Windows, where
// the C++ library cannot tell where a link leads, a link is not followed
// (Fault::not_plain).
Opening open_file(const std::filesystem::path& path, Access access);
// A new empty file for reading and writing; never one that was there, nor
// through a link standing at the path.
Opening create_file(const std::filesystem::path& path);

// A C stream on the file at the path ("wb", or "wx" for a new file only), with
// the conversion of the name that the system needs; nullptr and errno set as
// by std::fopen when it cannot be opened.
std::FILE* open_stream(const std::filesystem::path& path, const char* mode);

// The running program's own file, wherever it was started from; empty when
// the system does not tell.
std::filesystem::path program_path();

// The command line as UTF-8 text, whatever the system's own encoding of it.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Lets the console show UTF-8 text, and keeps a console that the system
// opened only for this program (started from a file manager) out of sight.
void prepare_console();
// At the program's end: a console kept out of sight is shown again after a
// failure, so that the player reads why, until Enter is pressed.
void finish_console(int exit_status);

}  // namespace vornlisk::os
