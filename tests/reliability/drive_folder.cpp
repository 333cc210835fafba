#include "reliability/drive_folder.h"

#include <fstream>
#include <iterator>

namespace vornlisk::testing {

namespace fs = std::filesystem;

void copy_bundled_sprites(const fs::path& to) {
    for (const fs::directory_entry& entry : fs::directory_iterator(VORNLISK_SOURCE_DIR "/drive_a"))
        fs::copy_file(entry.path(), to / entry.path().filename());
}

std::map<std::string, std::string> folder_listing(const fs::path& folder) {
    std::map<std::string, std::string> listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string& content = listing[entry.path().filename().string()];
        if (entry.is_directory()) {
            content = "<folder>";
            continue;
        }
        if (!entry.is_regular_file()) {
            content = "<not a file>";  // reading a pipe would wait for a writer
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return listing;
}

}  // namespace vornlisk::testing
