#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

struct fm_opl_f;  // libadplug's YM3812 emulator state

namespace vornlisk {

// The OPL2 synthesiser at ports 0x228 (register index) and 0x229 (data).
// Every register write is stamped with the virtual time it was made at and
// reaches the emulator at that sample of the audio stream.
class Opl2 {
public:
    struct Write {
        std::int64_t at_ns;
        std::uint8_t reg;
        std::uint8_t value;
    };

    Opl2();
    ~Opl2();

    void port_out(std::uint16_t port, std::uint8_t value, std::int64_t at_ns);

    // Adds the synthesiser's output for samples [first_sample, first_sample +
    // out.size()) into out, applying the writes due in that span.
    void render(std::int64_t first_sample, int sample_rate, std::span<std::int32_t> out);
    // Without audio output the writes are kept only in the register file.
    void set_rendering(bool on) { rendering_ = on; }

    const std::array<std::uint8_t, 256>& registers() const { return registers_; }
    // Tests read the writes made so far; the log keeps the last few thousand.
    const std::deque<Write>& recent_writes() const { return recent_; }

private:
    std::uint8_t index_ = 0;
    std::array<std::uint8_t, 256> registers_{};
    std::deque<Write> pending_;
    std::deque<Write> recent_;
    struct ChipDeleter {
        void operator()(fm_opl_f* chip) const;
    };
    std::unique_ptr<fm_opl_f, ChipDeleter> chip_;
    std::unique_ptr<fm_opl_f, ChipDeleter> other_chip_;  // never written: see run_chip
    int chip_rate_ = 0;
    bool rendering_ = false;
};

}  // namespace vornlisk
