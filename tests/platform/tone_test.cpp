/*
 * Checks how play_tone queues tones against the virtual clock and how Speaker turns them into
 * samples. The play_tone tests look at the tone list, the clock and the refusals of a whole
 * machine. The render tests drive a Speaker alone: they start tones with explicit times in
 * nanoseconds, render into a buffer and compare samples. Rendering also drops tones that have
 * ended, so its effect on the list is checked together with the sound.
 */
#include <gtest/gtest.h>

#include <vector>

#include "captured_ending.h"
#include "platform/sound.h"
#include "platform/wide_integer.h"
#include "support/test_machine.h"

namespace vornlisk::testing {
namespace {

constexpr std::int64_t five_ticks_ns = 274'627'006;  // 5 / 18.2065 s
constexpr int sample_rate = 48'000;

TEST(PlayTone, three_tones_play_back_to_back_and_the_last_returns_at_once) {
    TestMachine t;
    play_tone(1000, 5);
    EXPECT_EQ(t.machine.clock.now_ns(), 0);
    // A call waits until its own tone can start, then returns. The second waits for the end of the
    // first, and the third for the end of the second, at about 549 ms.
    play_tone(1100, 5);
    play_tone(1000, 5);
    const auto& tones = t.machine.speaker.tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].start_ns, 0);
    // One nanosecond of tolerance allows for rounding the length in ticks.
    EXPECT_NEAR(static_cast<double>(tones[0].end_ns), five_ticks_ns, 1);
    EXPECT_EQ(tones[1].start_ns, tones[0].end_ns);
    EXPECT_EQ(tones[2].start_ns, tones[1].end_ns);
    EXPECT_EQ(tones[1].frequency_hz, 1100);
    // The last tone still sounds when its call has returned.
    EXPECT_EQ(t.machine.clock.now_ns(), tones[2].start_ns);
    EXPECT_GT(t.machine.speaker.busy_until_ns(), t.machine.clock.now_ns());
}

TEST(PlayTone, starts_at_once_when_the_tone_before_has_ended) {
    TestMachine t;
    play_tone(1000, 1);
    // The first tone lasts one tick, about 55 ms, so it is long over when the clock reaches 1 s
    // and the second call has nothing to wait for.
    t.machine.clock.advance(1'000'000'000);
    play_tone(1000, 1);
    EXPECT_EQ(t.machine.clock.now_ns(), 1'000'000'000);
    EXPECT_EQ(t.machine.speaker.tones().back().start_ns, 1'000'000'000);
}

TEST(PlayTone, refuses_frequencies_and_durations_the_speaker_cannot_play) {
    const std::pair<int, float> cases[] = {{0, 5},     {-1000, 5}, {36, 5},
                                           {32768, 5}, {1000, -1}, {1000, 65536}};
    for (const auto& [frequency, ticks] : cases) {
        // Every case ends the program, so each one gets a new machine.
        TestMachine t;
        const CapturedEnding ending = run_capturing_stderr([&] { play_tone(frequency, ticks); });
        EXPECT_EQ(ending.status, ExitStatus::Error);
        EXPECT_NE(ending.error_output.find("Illegal function call"), std::string::npos);
    }
}

struct SpeakerRender : ::testing::Test {
    Speaker speaker;
    // Written as a copy from a sized vector because a member initialiser cannot use parentheses,
    // and braces around the number would make a vector of one element. The samples start at 0, so
    // any other value comes from render.
    std::vector<std::int32_t> samples = std::vector<std::int32_t>(sample_rate / 10);  // 100 ms

    void render_from(std::int64_t first_sample) { speaker.render(first_sample, sample_rate, samples); }
    // The range includes from and excludes to.
    int count_nonzero(std::size_t from, std::size_t to) const {
        int n = 0;
        for (std::size_t i = from; i < to; ++i) n += samples[i] != 0;
        return n;
    }
};

TEST_F(SpeakerRender, adds_a_square_wave_of_the_tone_frequency_while_it_sounds) {
    speaker.start_tone({0, 50'000'000, 1000});  // 50 ms = 2400 samples
    render_from(0);
    EXPECT_EQ(count_nonzero(0, 2400), 2400);
    EXPECT_EQ(count_nonzero(2400, samples.size()), 0);
    // 1000 Hz at 48 kHz: 24 samples high, then 24 low.
    EXPECT_GT(samples[0], 0);
    EXPECT_GT(samples[23], 0);
    EXPECT_LT(samples[24], 0);
    EXPECT_LT(samples[47], 0);
    EXPECT_GT(samples[48], 0);
    // Both halves of the wave have the same amplitude, so it is centred on 0.
    EXPECT_EQ(samples[0], -samples[24]);
    EXPECT_TRUE(speaker.tones().empty()) << "a tone that ended is forgotten";
}

TEST_F(SpeakerRender, wave_follows_the_tone_start_at_any_rate_and_span) {
    // The cases cover a tone that starts and ends inside the buffer, a buffer that begins in the
    // middle of a tone, a half period shorter than one sample (32767 Hz at 11025 samples per
    // second) and times a whole day into the run. Each buffer holds one second.
    const struct {
        int rate;
        Speaker::Tone tone;
        std::int64_t first_sample;
    } cases[] = {
        {48'000, {12'345'679, 950'000'000, 1100}, 0},
        {44'100, {1'000'000'007, 1'900'000'000, 1000}, 44'100 + 17},
        {11'025, {3, 600'000'000, 32'767}, 5},
        {8'000, {86'400'000'000'001, 86'400'900'000'000, 37}, 691'200'003},
    };
    for (const auto& c : cases) {
        Speaker one;
        one.start_tone(c.tone);
        std::vector<std::int32_t> out(static_cast<std::size_t>(c.rate));
        one.render(c.first_sample, c.rate, out);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t sample = c.first_sample + static_cast<std::int64_t>(i);
            // The time of a sample is worked out from its absolute number, not by adding up steps,
            // so no rounding error builds up. The 128-bit product keeps the multiplication from
            // overflowing for large sample numbers.
            const std::int64_t t =
                static_cast<std::int64_t>(static_cast<Int128>(sample) * 1'000'000'000 / c.rate);
            std::int32_t expected = 0;
            // The elapsed time multiplied by the frequency, modulo 10^9, is the position within
            // the period, and the first half is high. At 1000 Hz and 500000 ns it is exactly
            // 500000000, so the low half begins there, which is sample 24 at 48 kHz.
            if (t >= c.tone.start_ns && t < c.tone.end_ns)
                expected =
                    (t - c.tone.start_ns) * c.tone.frequency_hz % 1'000'000'000 < 500'000'000 ? 6000 : -6000;
            ASSERT_EQ(out[i], expected) << "rate " << c.rate << " sample " << sample;
        }
    }
}

TEST_F(SpeakerRender, adds_to_what_the_buffer_holds_and_keeps_tones_still_sounding) {
    samples.assign(samples.size(), 100);
    speaker.start_tone({50'000'000, 500'000'000, 1000});
    render_from(0);
    EXPECT_EQ(samples[0], 100);
    // The tone starts at 50 ms, which is sample 2400, and adds its amplitude of 6000 to the 100
    // already there.
    EXPECT_NE(samples[2400], 100);
    // The tone lasts until 500 ms and the buffer ends at 100 ms, so the tone must stay listed for
    // the next render.
    EXPECT_EQ(speaker.tones().size(), 1u);
}

TEST_F(SpeakerRender, silence_cuts_every_tone_at_the_given_time) {
    speaker.start_tone({0, 500'000'000, 1000});
    speaker.start_tone({500'000'000, 900'000'000, 1100});
    speaker.silence(25'000'000);
    EXPECT_EQ(speaker.busy_until_ns(), 25'000'000);
    // The first tone is shortened to 25 ms, or 1200 samples; the second would have started later
    // and is removed altogether.
    ASSERT_EQ(speaker.tones().size(), 1u);
    render_from(0);
    EXPECT_EQ(count_nonzero(0, 1200), 1200);
    EXPECT_EQ(count_nonzero(1200, samples.size()), 0);
}

}  // namespace
}  // namespace vornlisk::testing

TEST(Speaker, keeps_a_bounded_list_of_tones_when_nothing_renders) {
    vornlisk::Speaker speaker;
    // Each tone lasts 5 ns and the next starts 5 ns after it ends. The last one starts at 9999 *
    // 10 = 99990, so the limit has to be kept by dropping older tones.
    for (std::int64_t i = 0; i < 10'000; ++i) speaker.start_tone({i * 10, i * 10 + 5, 1000});
    EXPECT_LE(speaker.tones().size(), 64u);
    EXPECT_EQ(speaker.tones().back().start_ns, 99'990) << "the newest tone is kept";
}
