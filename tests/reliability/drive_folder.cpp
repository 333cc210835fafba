/*
 * Fills a test's drive folder from the source tree's drive_a; copy_file throws if a name exists.
 */
#include "reliability/drive_folder.h"

namespace vornlisk::testing {

namespace fs = std::filesystem;

void copy_bundled_sprites(const fs::path& to) {
    for (const fs::directory_entry& entry : fs::directory_iterator(VORNLISK_SOURCE_DIR "/drive_a"))
        fs::copy_file(entry.path(), to / entry.path().filename());
}

}  // namespace vornlisk::testing
