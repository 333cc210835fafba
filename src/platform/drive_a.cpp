#include "platform/drive_a.h"

#include <algorithm>
#include <system_error>

#include "platform/program_ending.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t read_chunk_bytes = 64 * 1024;
// The longest string the game's strings can hold.
constexpr int longest_read = 32767;

// A fault of the drive's folder or of a file in it: the stderr line names
// the folder, so that a player sees where the game looked.
[[noreturn]] void drive_fault(std::string_view message, const fs::path& root,
                              std::source_location where = std::source_location::current()) {
    run_time_error(message, root.empty() ? "drive A: has no folder" : "drive A: is " + utf8_text(root),
                   where);
}

bool same_letters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// The NAME of "A:\NAME", or "Path not found" for anything that names another
// drive or folder, or would leave the root.
std::string_view file_name_of(std::string_view dos_path) {
    if (dos_path.size() < 3 || !same_letters(dos_path.substr(0, 3), "a:\\")) run_time_error("Path not found");
    const std::string_view name = dos_path.substr(3);
    if (name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..")
        run_time_error("Path not found");
    const bool bad_character = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 ||
               std::string_view("*?<>|\"").find(c) != std::string_view::npos;
    });
    if (bad_character) run_time_error("Bad file name");
    return name;
}

// The root's entry whose name matches without regard to case; an exact match
// wins over others. Empty when there is none.
fs::path find_entry(const fs::path& root, std::string_view name) {
    std::error_code error;
    fs::directory_iterator entries(root, error);
    if (error) drive_fault("Path/File access error", root);
    fs::path found;
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& entry = entries->path();
        const std::string entry_name = utf8_text(entry.filename());
        if (entry_name == name) return entry;
        if (found.empty() && same_letters(entry_name, name)) found = entry;
    }
    if (error) drive_fault("Path/File access error", root);
    return found;
}

os::File open_existing(const fs::path& path, const fs::path& root) {
    std::error_code error;
    // A link in the drive's folder may not lead out of it.
    const fs::path target = fs::canonical(path, error);
    if (error || target.parent_path() != fs::canonical(root, error)) drive_fault("Path not found", root);
    // Only a plain file can be read through: a read from a pipe would wait for ever.
    if (!fs::is_regular_file(target, error)) drive_fault("Path/File access error", root);
    os::Opening opening = os::open_file(path, os::Access::read_write);
    if (opening.file.is_open()) return std::move(opening.file);
    if (opening.fault == os::Fault::not_plain) drive_fault("Path not found", root);
    if (opening.fault != os::Fault::refused) drive_fault("Device I/O error", root);
    // A file that may not be written is opened for reading only.
    opening = os::open_file(path, os::Access::read);
    if (opening.file.is_open()) return std::move(opening.file);
    drive_fault(opening.fault == os::Fault::refused ? "Path/File access error" : "Device I/O error", root);
}

os::File create_empty(const fs::path& path, const fs::path& root) {
    os::Opening opening = os::create_file(path);
    if (opening.file.is_open()) return std::move(opening.file);
    if (opening.fault == os::Fault::refused) drive_fault("Permission denied", root);
    if (opening.fault == os::Fault::too_long) drive_fault("Bad file name", root);
    drive_fault("Device I/O error", root);
}

}  // namespace

void DriveA::open(std::string_view dos_path) {
    if (file_.is_open()) run_time_error("File already open");
    const std::string_view name = file_name_of(dos_path);
    if (root_.empty()) drive_fault("Disk not ready", root_);
    if (name.empty()) {
        std::error_code error;
        drive_fault(fs::is_directory(root_, error) ? "Path/File access error" : "Path not found", root_);
    }
    const fs::path path = root_ / utf8_path(name);
    // The usual case: the name as given is a plain file of the root itself,
    // not a link, so it cannot lead elsewhere and no scan of the folder is
    // needed; found, it also shows that the root is a folder. When that does
    // not hold, or the file cannot be opened for writing, the general way
    // decides.
    file_ = std::move(os::open_plain_file(path).file);
    fs::path opened = path;
    if (!file_.is_open()) {
        std::error_code error;
        if (!fs::is_directory(root_, error)) drive_fault("Path not found", root_);
        const fs::path entry = find_entry(root_, name);
        if (!entry.empty()) opened = entry;
        file_ = entry.empty() ? create_empty(path, root_) : open_existing(entry, root_);
    }
    open_path_ = std::move(opened);
    open_name_ = dos_path;
    buffer_.resize(read_chunk_bytes);
    buffer_pos_ = 0;
    buffer_length_ = 0;
    at_end_ = false;
}

std::string DriveA::read(int count) {
    if (count < 0 || count > longest_read) run_time_error("Illegal function call");
    if (!file_.is_open()) run_time_error("Bad file number");
    std::string bytes(static_cast<std::size_t>(count), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        if (buffer_pos_ == buffer_length_) {
            if (at_end_) break;  // the rest stays zero
            buffer_length_ = fill_buffer();
            buffer_pos_ = 0;
            at_end_ = buffer_length_ == 0;
            continue;
        }
        const std::size_t take = std::min(bytes.size() - filled, buffer_length_ - buffer_pos_);
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(buffer_pos_), take,
                    bytes.begin() + static_cast<std::ptrdiff_t>(filled));
        buffer_pos_ += take;
        filled += take;
    }
    return bytes;
}

// One read into the buffer: a small file comes in whole without a second
// call to find its end, which only a read that gets nothing shows.
std::size_t DriveA::fill_buffer() {
    const std::ptrdiff_t count = file_.read(buffer_);
    if (count < 0) run_time_error("Device I/O error");
    return static_cast<std::size_t>(count);
}

std::int16_t DriveA::read_word() {
    const std::string bytes = read(2);
    const auto low = static_cast<std::uint8_t>(bytes[0]);
    const auto high = static_cast<std::uint8_t>(bytes[1]);
    return static_cast<std::int16_t>(low | high << 8);
}

void DriveA::close_all() {
    file_ = os::File();
    open_path_.clear();
    open_name_.clear();
    buffer_pos_ = 0;
    buffer_length_ = 0;
    at_end_ = false;
}

}  // namespace vornlisk
