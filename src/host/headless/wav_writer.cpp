/*
 * Writes a WAV file whose length is unknown until the end. Opening puts down a header for zero
 * bytes of sound, appending adds samples after it and counts the bytes written, and finishing
 * seeks back to write the header again with the real count. The first write fault is kept in
 * fault_, stops further appending and is returned at the end.
 */
#include "host/headless/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/os_services.h"

namespace vornlisk {

namespace {

constexpr std::uint32_t header_bytes = 44;
// Works out as 4294967295 - 36 - 1 = 4294967258; adding the 36 header bytes gives a RIFF size of
// 4294967294, which still fits 32 bits.
constexpr std::uint32_t max_data_bytes = 0xFFFFFFFFu - (header_bytes - 8) - 1;  // even, RIFF size fits

// Shifting gives little-endian bytes on any machine: 0x12345678 is written as 78 56 34 12.
void put_u32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void put_u16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::array<std::uint8_t, 44> wav_header(std::uint32_t data_bytes, int sample_rate) {
    constexpr std::uint16_t channels = 1, bits = 16, block_align = channels * bits / 8;
    std::array<std::uint8_t, 44> header{};
    std::memcpy(&header[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1000 bytes of samples give 1036.
    put_u32(&header[4], header_bytes - 8 + data_bytes);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    put_u32(&header[16], 16);
    put_u16(&header[20], 1);  // PCM
    put_u16(&header[22], channels);
    put_u32(&header[24], static_cast<std::uint32_t>(sample_rate));
    put_u32(&header[28], static_cast<std::uint32_t>(sample_rate) * block_align);
    put_u16(&header[32], block_align);
    put_u16(&header[34], bits);
    std::memcpy(&header[36], "data", 4);
    put_u32(&header[40], data_bytes);
    return header;
}

std::string WavWriter::open(const std::filesystem::path& path, int sample_rate) {
    path_ = path;
    file_.reset(os::open_stream(path, "wb"));
    if (!file_) return std::strerror(errno);
    sample_rate_ = sample_rate;
    data_bytes_ = 0;
    const auto header = wav_header(0, sample_rate_);
    if (std::fwrite(header.data(), 1, header.size(), file_.get()) != header.size())
        return std::strerror(errno);
    return {};
}

void WavWriter::append(const std::vector<std::int16_t>& samples) {
    if (!file_ || !fault_.empty() || samples.empty()) return;
    std::size_t count = samples.size();
    // Subtracting cannot wrap, as data_bytes_ never exceeds the limit. With 4 bytes left, 5
    // samples are cut to 2.
    if (count * 2 > max_data_bytes - data_bytes_) {
        count = (max_data_bytes - data_bytes_) / 2;
        truncated_ = true;
    }
    bytes_.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) put_u16(&bytes_[2 * i], static_cast<std::uint16_t>(samples[i]));
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_.get()) != bytes_.size()) {
        fault_ = std::strerror(errno);
        return;
    }
    data_bytes_ += static_cast<std::uint32_t>(bytes_.size());
}

std::string WavWriter::finish() {
    if (!file_) return fault_;
    const auto header = wav_header(data_bytes_, sample_rate_);
    if (fault_.empty() && (std::fseek(file_.get(), 0, SEEK_SET) != 0 ||
                           std::fwrite(header.data(), 1, header.size(), file_.get()) != header.size()))
        fault_ = std::strerror(errno);
    // Closing flushes buffered samples, so a full disk may show only here. release() keeps the
    // pointer from closing the file again.
    if (std::fclose(file_.release()) != 0 && fault_.empty()) fault_ = std::strerror(errno);
    // A file cut short by a fault (its header would say it holds no sound)
    // is not left behind; a device such as /dev/full stays.
    std::error_code error;
    if (!fault_.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(path_, error)) &&
        std::filesystem::remove(path_, error))
        fault_ += " (the sound file is removed)";
    // Set after the removal above, so a truncated but otherwise complete file is kept.
    if (fault_.empty() && truncated_) fault_ = "the sound beyond 4 GiB of samples was dropped";
    return fault_;
}

}  // namespace vornlisk
