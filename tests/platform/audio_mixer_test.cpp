/*
 * Checks how AudioMixer joins the speaker and the OPL2 chip into 16-bit samples, and how the chip
 * keeps its registers and write log when not rendering. The loudness test renders one set of
 * sources by hand into 32-bit sums and an identical set through the mixer, then compares them
 * sample by sample. The others check that time never yields a sample twice and that the log stays
 * bounded.
 */
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/opl2.h"
#include "platform/speaker.h"

namespace vornlisk {
namespace {

constexpr int rate = AudioMixer::sample_rate;
constexpr std::int64_t ns_per_ms = 1'000'000;

// All nine channels at full level with both operators sounding.
void key_on_every_channel_at_full_level(Opl2& opl) {
    auto write = [&opl](int reg, int value) {
        opl.port_out(0x228, static_cast<std::uint8_t>(reg), 0);
        opl.port_out(0x229, static_cast<std::uint8_t>(value), 0);
    };
    // Operator registers are not numbered in channel order; the second operator of a channel lies
    // 3 above the first. Channel 3, for example, uses 0x08 and 0x0B.
    constexpr int modulator_slot[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
    for (int ch = 0; ch < 9; ++ch) {
        for (int slot : {modulator_slot[ch], modulator_slot[ch] + 3}) {
            write(0x20 + slot, 0x21);  // sustained, multiple 1
            // This register holds attenuation, so 0 is the loudest setting.
            write(0x40 + slot, 0);
            write(0x60 + slot, 0xF0);
            write(0x80 + slot, 0x00);
        }
        write(0xC0 + ch, 0x01);  // both operators to the output
        write(0xA0 + ch, 0x81);
        // Bit 0x20 is key-on, so this write comes last, when the operators are set up. The low two
        // bits extend the pitch number to 0x181.
        write(0xB0 + ch, 0x31);
    }
}

// Sounds louder than 16 bits can hold.
struct Sources {
    Speaker speaker;
    Opl2 opl;
    Sources() {
        opl.set_rendering(true);
        key_on_every_channel_at_full_level(opl);
        // Overlapping tones add up, which the game never asks for.
        for (int n = 0; n < 3; ++n) speaker.start_tone({0, 200 * ns_per_ms, 1000});
    }
};

TEST(AudioMixer, loud_sums_saturate_instead_of_wrapping) {
    // Rendering moves a source forward, so each path needs a fresh set of its own.
    Sources separate;
    // A tenth of a second, the same 100 ms the mixer is asked for. Both renders add into this
    // buffer, so it starts at zero.
    std::vector<std::int32_t> sum(static_cast<std::size_t>(rate / 10), 0);
    separate.speaker.render(0, rate, sum);
    separate.opl.render(0, rate, sum);

    Sources mixed;
    AudioMixer mixer(mixed.speaker, mixed.opl);
    std::vector<std::int16_t> out;
    mixer.render_until(100 * ns_per_ms, out);

    ASSERT_EQ(out.size(), sum.size());
    const auto [low, high] = std::minmax_element(sum.begin(), sum.end());
    // Without peaks beyond both limits, the comparison below would pass even if the mixer did not
    // clamp.
    ASSERT_GT(*high, 32767) << "the test signal is not loud enough to overflow";
    ASSERT_LT(*low, -32768) << "the test signal is not loud enough to overflow";
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], std::clamp(sum[i], -32768, 32767)) << "sample " << i;
}

TEST(AudioMixer, renders_each_sample_once_up_to_the_time_given) {
    Sources sources;
    AudioMixer mixer(sources.speaker, sources.opl);
    std::vector<std::int16_t> out;
    mixer.render_until(10 * ns_per_ms, out);
    // Asking again for the same or an earlier time adds nothing: 10 ms at 48 samples per ms stays
    // 480.
    mixer.render_until(10 * ns_per_ms, out);
    mixer.render_until(5 * ns_per_ms, out);
    EXPECT_EQ(out.size(), 480u);
    // 481 samples last 10,020,833.3 ns, so 20,834 is the first whole nanosecond count past that.
    mixer.render_until(10 * ns_per_ms + 20'834, out);  // just past sample 481
    EXPECT_EQ(out.size(), 481u);
    EXPECT_EQ(mixer.samples_rendered(), 481);
}

TEST(Opl2, without_rendering_keeps_registers_and_a_bounded_log) {
    Opl2 opl;
    for (int n = 0; n < 100'000; ++n) {
        opl.port_out(0x228, static_cast<std::uint8_t>(n), n);
        opl.port_out(0x229, static_cast<std::uint8_t>(n * 7), n);
    }
    // The register number wraps at 256, so the last write goes to register 159 with 699,993 cut to
    // 8 bits, which is 89.
    EXPECT_EQ(opl.registers()[99'999 & 0xFF], static_cast<std::uint8_t>(99'999 * 7));
    EXPECT_LE(opl.recent_writes().size(), 4096u);
    // The log may drop entries to stay within its bound, but the newest must remain.
    EXPECT_EQ(opl.recent_writes().back().at_ns, 99'999);
    // Ports other than the index and data ports change nothing.
    opl.port_out(0x388, 0x55, 0);
    EXPECT_EQ(opl.recent_writes().back().at_ns, 99'999);
}

}  // namespace
}  // namespace vornlisk
