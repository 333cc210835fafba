#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vornlisk {

// The 44-byte header of a 16-bit PCM mono WAV file holding data_bytes of
// samples.
std::array<std::uint8_t, 44> wav_header(std::uint32_t data_bytes, int sample_rate);

// Streams 16-bit mono samples into a WAV file; the header's sizes are filled
// in by finish(). A WAV file holds at most 4 GiB (about 12 hours at 48 kHz);
// samples beyond that are dropped and finish() says so.
class WavWriter {
public:
    // Creates the file; returns an empty text or why it cannot be written.
    std::string open(const std::filesystem::path& path, int sample_rate);
    void append(const std::vector<std::int16_t>& samples);
    // Completes the header and closes the file; returns an empty text or
    // what went wrong since open().
    std::string finish();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::filesystem::path path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    int sample_rate_ = 0;
    std::uint32_t data_bytes_ = 0;
    bool truncated_ = false;
    std::string fault_;
    std::vector<std::uint8_t> bytes_;  // little-endian samples on their way out
};

}  // namespace vornlisk
