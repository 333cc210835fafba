/*
 * Walks a folder tree recursively and turns it into a sorted map from relative path to a marker or
 * the raw bytes, a plain value that can be compared with another listing.
 */
#include "support/folder_listing.h"

#include <fstream>
#include <iterator>

namespace vornlisk::testing {

namespace fs = std::filesystem;

std::map<std::string, std::string> folder_listing(const fs::path& folder) {
    std::map<std::string, std::string> listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string& content = listing[entry.path().lexically_relative(folder).generic_string()];
        // Tested first because is_directory and is_regular_file look through a link at its target:
        // a link to a folder would otherwise be listed as "<folder>".
        if (entry.is_symlink()) {
            content = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        } else if (entry.is_directory()) {
            content = "<folder>";
        } else if (!entry.is_regular_file()) {
            content = "<not a file>";  // reading a pipe would wait for a writer
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return listing;
}

}  // namespace vornlisk::testing
