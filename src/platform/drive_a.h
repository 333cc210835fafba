#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_services.h"

namespace vornlisk {

// The files on drive A:, kept in a host folder. "A:\NAME" is matched without
// regard to case, as on DOS. File number 1 is the only file the game opens;
// reads are buffered.
class DriveA {
public:
    explicit DriveA(std::filesystem::path root = {}) : root_(std::move(root)) {}
    DriveA(const DriveA&) = delete;
    DriveA& operator=(const DriveA&) = delete;

    const std::filesystem::path& root() const { return root_; }
    void set_root(std::filesystem::path root) { root_ = std::move(root); }

    // Errors stop the program through the run-time error report.
    void open(std::string_view dos_path);
    std::string read(int count);
    std::int16_t read_word();
    void close_all();
    bool is_open() const { return file_.is_open(); }
    // The host file behind file number 1 and its name as the game gave it;
    // empty when none is open.
    const std::filesystem::path& open_path() const { return open_path_; }
    const std::string& open_name() const { return open_name_; }

private:
    std::size_t fill_buffer();

    std::filesystem::path root_;
    os::File file_;  // file number 1
    std::filesystem::path open_path_;
    std::string open_name_;
    std::vector<std::uint8_t> buffer_;
    std::size_t buffer_pos_ = 0;
    std::size_t buffer_length_ = 0;  // bytes of buffer_ filled from the file
    bool at_end_ = false;
};

}  // namespace vornlisk
