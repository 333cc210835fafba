/*
 * Renders the display to an indexed frame, encodes it in memory with libpng and only then hands
 * the bytes to the shot folder, so a failed encoding never reaches it. The script functions wrap
 * this and report faults on stderr.
 */
#include "host/common/png_writer.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/common/indexed_frame.h"
#include "host/common/script_player.h"

namespace vornlisk {

namespace {

// The PNG file's bytes, or an empty list and libpng's message.
std::vector<std::uint8_t> encode_png(const IndexedFrame& frame, std::string& fault) {
    std::vector<png_color> colourmap;
    for (const Rgb& colour : frame.palette)
        colourmap.push_back({to_8_bit(colour.r), to_8_bit(colour.g), to_8_bit(colour.b)});

    // The zeroed struct and the version are what libpng's simplified API requires before any call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colourmap.size());

    // The macro gives an upper bound, so one call is enough; size goes in as the room available
    // and comes back as the bytes written.
    std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = bytes.size();
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, frame.pixels.data(), frame.width,
                                  colourmap.data()) == 0) {
        fault = image.message;
        bytes.clear();
    } else {
        bytes.resize(size);
    }
    png_image_free(&image);
    return bytes;
}

}  // namespace

ShotFolder::Written write_screenshot(const DisplayState& display, const ShotFolder& folder,
                                     const std::string& name, ShotFolder::Existing existing) {
    std::string fault;
    const std::vector<std::uint8_t> bytes = encode_png(render_frame(display), fault);
    // The fault text is the sign of failure, not the empty byte list.
    if (!fault.empty()) return {fault};
    return folder.write_file(name, bytes, existing);
}

void take_script_shot(const DisplayState& display, const ShotFolder& shots, const std::string& name) {
    if (const auto written = write_screenshot(display, shots, name, ShotFolder::Existing::replace);
        !written.fault.empty())
        std::fprintf(stderr, "vornlisk: cannot write screenshot %s: %s\n", name.c_str(),
                     written.fault.c_str());
}

// The returned function keeps a reference, so shots must outlive it.
ShotTaker shots_into(const ShotFolder& shots) {
    return [&shots](const DisplayState& display, const std::string& name) {
        take_script_shot(display, shots, name);
    };
}

}  // namespace vornlisk
