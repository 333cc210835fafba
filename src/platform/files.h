#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vornlisk {

// Opens the file as number 1 at position 0; a missing file is created empty.
void open_binary(std::string_view path);
// Exactly count bytes; bytes beyond the end of the file read as 0.
std::string read_bytes(int count);
std::int16_t read_word();
void close_all_files();
// File number 1 as the game named it and the host file behind it,
// "A:\NAME (host path)", for messages on stderr; empty when no file is open.
std::string open_file_location();

}  // namespace vornlisk
