/*
 * Reduces a folder to one number by listing its regular files, sorting them by lower-case name and
 * hashing each name and its contents in turn. Subfolders are not entered.
 */
#include "host/net/drive_hash.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/net/fnv_hash.h"
#include "platform/utf8_path.h"

namespace vornlisk {

namespace {

std::string lower_case(std::string text) {
    // The cast matters: std::tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::uint64_t drive_a_hash(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->is_regular_file(error))
            files.emplace_back(lower_case(utf8_text(entry->path().filename())), entry->path());
    // Directory order is unspecified, so unsorted files could hash differently on two machines.
    std::sort(files.begin(), files.end());
    FnvHash hash;
    std::array<char, 65536> buffer{};
    for (const auto& [name, path] : files) {
        hash.add(name);
        // The length marks where the name ends, so bytes cannot shift unnoticed between name and
        // contents.
        hash.add_number(name.size());
        std::ifstream in(path, std::ios::binary);
        std::uint64_t size = 0;
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read falls short and ends the loop, but its bytes still count.
            const auto got = static_cast<std::size_t>(in.gcount());
            hash.add(buffer.data(), got);
            size += got;
        }
        hash.add_number(size);
    }
    return hash.value();
}

}  // namespace vornlisk
