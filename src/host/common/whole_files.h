#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vornlisk {

// A small file read whole: its bytes, or why it could not be (one phrase,
// e.g. "it is a folder"), or that there is none.
struct WholeFile {
    bool missing = false;
    std::string bytes;
    std::string fault;
};

// Reads a regular file of at most limit_bytes. Anything else at path (a
// folder, a named pipe, a device) is refused without being waited on: the
// file is opened without blocking and looked at before it is read.
WholeFile read_whole_file(const std::filesystem::path& path, std::size_t limit_bytes);

// Writes bytes as a new file at path: into a partial file beside it, which
// takes the name only once all of it is written and never over a file that
// is there; on any fault the partial file is removed. Returns the fault
// (the system's reason), or an empty text; "exists" when path does.
std::string write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vornlisk
