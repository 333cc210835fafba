#pragma once

#include <cstddef>

namespace vornlisk::testing {

// This process's memory as the kernel counts it, in KiB.
long resident_kb();
long peak_resident_kb();
// Entries of /proc/self/fd: the files this process holds open.
std::size_t open_file_count();

}  // namespace vornlisk::testing
