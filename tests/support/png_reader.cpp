#include "support/png_reader.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace vornlisk::testing {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads through libpng's own API, not the writer's simplified one, so that
// a fault in how the game writes is not hidden by the same fault reading.
// Only trivially destructible locals live between setjmp and libpng.
bool read_png(std::FILE* file, IndexedPng& png, std::string& fault) {
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = reader ? png_create_info_struct(reader) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&reader, nullptr, nullptr);
        fault = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        fault = "not a readable PNG";
        return false;
    }
    png_init_io(reader, file);
    png_read_info(reader, info);
    if (png_get_color_type(reader, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&reader, &info, nullptr);
        fault = "not an indexed-colour PNG";
        return false;
    }
    png.width = static_cast<int>(png_get_image_width(reader, info));
    png.height = static_cast<int>(png_get_image_height(reader, info));
    png.bit_depth = png_get_bit_depth(reader, info);
    png_colorp colours = nullptr;
    int colour_count = 0;
    png_get_PLTE(reader, info, &colours, &colour_count);
    png.palette.resize(static_cast<std::size_t>(colour_count));
    for (int i = 0; i < colour_count; ++i)
        png.palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
    png_set_packing(reader);  // one byte per index whatever the bit depth
    png_read_update_info(reader, info);
    png.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    for (int y = 0; y < png.height; ++y)
        png_read_row(reader, &png.pixels[static_cast<std::size_t>(y) * png.width], nullptr);
    png_read_end(reader, nullptr);
    png_destroy_read_struct(&reader, &info, nullptr);
    return true;
}

}  // namespace

IndexedPng read_indexed_png(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw std::runtime_error("cannot open " + path.string());
    IndexedPng png;
    std::string fault;
    if (!read_png(file.get(), png, fault)) throw std::runtime_error(path.string() + ": " + fault);
    return png;
}

}  // namespace vornlisk::testing
