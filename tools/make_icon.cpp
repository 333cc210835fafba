// Makes the program's icon in every size of the hicolor theme from the
// sprite art:
//   make_icon ART_FOLDER ICON_FOLDER [ICO_FILE]
// writes ICON_FOLDER/NxN/apps/vornlisk.png, and with ICO_FILE the same
// pictures as one Windows icon file.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ico_file.h"
#include "icon_image.h"

namespace {

namespace fs = std::filesystem;
using vornlisk::icon::Image;

// An 8-bit RGBA PNG without a time stamp, so that the same art makes the same file.
void write_png(const Image& image, const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // An error in any later libpng call jumps back to this setjmp, which then returns non-zero and
    // leads to the cleanup. The null checks come first because png_jmpbuf needs a valid png.
    // Objects with destructors must not be created between here and the last libpng call, as the
    // jump would skip them.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, file);
    const auto size = static_cast<png_uint_32>(image.size);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.size; ++y) {
        // Rgba8 is four bytes in the order r, g, b, a, just what an 8-bit RGBA row holds, so rows
        // are passed without conversion. Changing its fields would break the files.
        const auto* row =
            reinterpret_cast<png_const_bytep>(&image.pixels[static_cast<std::size_t>(y * image.size)]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a full disk can first show up here.
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path.string());
}

vornlisk::icon::Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // The iterators cannot become byte values, so the braces pick the vector's range constructor
    // and not a two-element list.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const vornlisk::icon::Bytes& bytes, const fs::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out errors in buffered data; the same test also catches a
    // failed open or write.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_icon ART_FOLDER ICON_FOLDER [ICO_FILE]\n");
        return 2;
    }
    try {
        const Image icon = vornlisk::icon::draw_icon(argv[1]);
        std::vector<vornlisk::icon::Bytes> pngs;
        for (const int size : vornlisk::icon::icon_sizes) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            const fs::path png = fs::path(argv[2]) / folder / "apps" / "vornlisk.png";
            // Each size is scaled from the 64-pixel original, not from the previous result, so
            // losses do not add up.
            write_png(vornlisk::icon::resample(icon, size), png);
            // Reading the file back gives the icon file the very bytes of the PNG on disk, in the
            // order of icon_sizes.
            if (argc == 4) pngs.push_back(read_file(png));
        }
        // ico_file runs before write_file opens its target, so a refused picture leaves an
        // existing icon file as it was.
        if (argc == 4) write_file(vornlisk::icon::ico_file(pngs), argv[3]);
        return 0;
    } catch (const std::exception& error) {
        // PNGs written before the failure stay in the icon folder.
        std::fprintf(stderr, "make_icon: %s\n", error.what());
        return 2;
    }
}
