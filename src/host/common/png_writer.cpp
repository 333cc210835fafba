#include "host/common/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "host/common/indexed_frame.h"

namespace vornlisk {

namespace {

// The PNG goes to a file beside the target first and replaces it only when
// complete, so that a failed write never leaves half a picture.
std::string write_png_file(const IndexedFrame& frame, const std::filesystem::path& path) {
    std::vector<png_color> colourmap;
    for (const Rgb& colour : frame.palette)
        colourmap.push_back({to_8_bit(colour.r), to_8_bit(colour.g), to_8_bit(colour.b)});

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colourmap.size());

    std::filesystem::path partial = path;
    partial += ".tmp";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno);
    const bool written =
        png_image_write_to_stdio(&image, file, 0, frame.pixels.data(), frame.width, colourmap.data()) != 0;
    const std::string png_message = image.message;
    png_image_free(&image);
    std::string fault = written ? "" : png_message;
    if (std::fflush(file) != 0 && fault.empty()) fault = std::strerror(errno);
    if (std::fclose(file) != 0 && fault.empty()) fault = std::strerror(errno);
    if (fault.empty()) {
        std::error_code error;
        std::filesystem::rename(partial, path, error);
        if (error) fault = error.message();
    }
    if (!fault.empty()) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    }
    return fault;
}

}  // namespace

std::string write_screenshot(const DisplayState& display, const std::filesystem::path& path) {
    return write_png_file(render_frame(display), path);
}

}  // namespace vornlisk
