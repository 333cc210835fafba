/*
 * Reads this process's memory use and open file count from Linux's /proc afresh at each call, so
 * values from different moments can be compared.
 */
#include "reliability/process_usage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vornlisk::testing {

long resident_kb() {
    long total_pages = 0, resident_pages = 0;
    std::ifstream("/proc/self/statm") >> total_pages >> resident_pages;
    // statm counts in pages: 300 pages of 4096 bytes give 300 * 4 = 1200 KiB.
    return resident_pages * (sysconf(_SC_PAGESIZE) / 1024);
}

long peak_resident_kb() {
    std::ifstream status("/proc/self/status");
    // Goes word by word, as the number follows its label; without the label the result is 0.
    for (std::string field; status >> field;) {
        if (field == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

std::size_t open_file_count() {
    // The iterator's own handle on the folder is one of the entries.
    const auto entries = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                       std::filesystem::directory_iterator());
    return static_cast<std::size_t>(entries) - 1;
}

}  // namespace vornlisk::testing
