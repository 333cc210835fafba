#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The GIF files the decoders are timed on: the six bundled sprite files and
// four made here with giflib's encoder.
namespace vornlisk::bench {

struct GifSample {
    std::string name;  // also the file name on drive A:, without ".gif"
    std::vector<std::uint8_t> bytes;
    int width = 0;  // of the image, not of the part on the screen
    int height = 0;
    bool sprite = false;  // one of the bundled sprite files, not a large made one
    std::int64_t pixels() const { return std::int64_t{width} * height; }
};

// The names in the order the benchmarks run them.
const std::vector<std::string>& gif_sample_names();
// Made on first use; the same bytes on every run.
const std::vector<GifSample>& gif_samples();
const GifSample& gif_sample(const std::string& name);

}  // namespace vornlisk::bench
