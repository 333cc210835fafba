#pragma once

#include <cstdint>
#include <vector>

// A Windows icon file (.ico) holding PNG pictures, as Windows has read them
// since Vista: a header, one directory entry per picture (its size, read from
// the PNG's own header), then the PNG files as they are.
namespace vornlisk::icon {

using Bytes = std::vector<std::uint8_t>;

// Throws std::invalid_argument for a picture that is not a PNG file, or is
// larger than 256 pixels either way.
Bytes ico_file(const std::vector<Bytes>& pngs);

}  // namespace vornlisk::icon
