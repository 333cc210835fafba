#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/records.h"
#include "platform/audio_mixer.h"
#include "presentation/audio_analysis.h"
#include "presentation/intro.h"
#include "presentation/title_tune.h"
#include "presentation/tune_stream.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using namespace testing;

constexpr double rate = AudioMixer::sample_rate;

MachineOptions with_audio() {
    MachineOptions options;
    options.audio = true;
    return options;
}

// A machine with sound on; render_now takes the mixer's output up to now, as a
// host does at its pacing points.
struct RecordingMachine : TestMachine {
    RecordingMachine() : TestMachine(with_audio()) {}
    std::vector<std::int16_t> samples;
    void render_now() { machine.audio.render_until(machine.clock.now_ns(), samples); }
};

void play_title_tune_from_stream() {
    testing::move_to_title_tune();
    setup_fm_voices();
    play_title_tune();
}

TEST(PresentationSound, intro_tones_are_1000_1100_1000_hz_of_5_ticks_each) {
    RecordingMachine t;
    play_intro_animation();
    t.render_now();
    expect_intro_tones(t.samples);
}

// Virtual times (seconds) of each row's first key-on write.
std::vector<double> key_on_times(const Machine& m) {
    std::vector<double> times;
    bool keys_off = true;
    for (const Opl2::Write& w : m.opl.recent_writes()) {
        if (w.reg >= 0xB0 && w.reg <= 0xB2 && (w.value & 0x20) && keys_off) {
            times.push_back(static_cast<double>(w.at_ns) / 1e9);
            keys_off = false;
        }
        if (w.reg == 0xB2 && w.value == 0) keys_off = true;
    }
    return times;
}

// Each chord is struck anew: its envelope jumps up where its row starts and
// only decays in between.
TEST(PresentationSound, title_tune_envelope_rises_at_each_chord_and_ends_silent) {
    RecordingMachine t;
    play_title_tune_from_stream();
    const double end_s = static_cast<double>(t.machine.clock.now_ns()) / 1e9;
    t.machine.wait_until(t.machine.clock.now_ns() + 500'000'000, [] { return false; });
    t.render_now();
    const std::vector<double> key_ons = key_on_times(t.machine);
    ASSERT_EQ(key_ons.size(), 15u);

    const std::vector<double> onsets = chord_onsets(t.samples, 0, end_s);
    ASSERT_EQ(onsets.size(), key_ons.size());
    for (std::size_t n = 0; n < onsets.size(); ++n) {
        EXPECT_NEAR(onsets[n], key_ons[n], 0.003) << "chord " << n + 1;
        if (n + 1 < onsets.size()) {
            EXPECT_NEAR(onsets[n + 1] - onsets[n], title_tune_lengths_s[n], tick_seconds + 0.005)
                << "chord " << n + 1;
        }
    }
    for (std::size_t n = 0; n < key_ons.size(); ++n) {
        EXPECT_GT(rms(t.samples, key_ons[n], key_ons[n] + 0.05), 1500) << "chord " << n + 1;
    }
    EXPECT_LT(rms(t.samples, end_s + 0.2, end_s + 0.5), 1) << "after the last key-off";
}

// The chip's pitch for an F-number and block: F x 49716 / 2^(20 - block).
double note_hz(int f_number, int block) { return f_number * 49716.0 / std::ldexp(1.0, 20 - block); }

TEST(PresentationSound, title_tune_chords_sound_the_pitches_of_their_f_numbers) {
    struct Case {
        int row;
        std::vector<double> notes_hz;
    };
    const std::vector<Case> cases{
        {1, {note_hz(647, 4), note_hz(514, 4), note_hz(385, 4)}},   // 4 B, 4 G, 4 D
        {9, {note_hz(577, 4), note_hz(432, 4), note_hz(686, 3)}},   // 4 A, 4 E, 3 C
        {15, {note_hz(514, 5), note_hz(385, 5), note_hz(647, 4)}},  // 5 G, 5 D, 4 B
    };
    RecordingMachine t;
    play_title_tune_from_stream();
    t.render_now();
    const std::vector<double> key_ons = key_on_times(t.machine);
    ASSERT_EQ(key_ons.size(), 15u);
    const double semitone = std::pow(2.0, 1.0 / 12);
    for (const Case& c : cases) {
        const double from = key_ons[c.row - 1] + 0.01, to = from + 0.2;
        for (double hz : c.notes_hz) {
            const double at = power_at(t.samples, from, to, hz);
            EXPECT_GT(at, 20 * power_at(t.samples, from, to, hz / semitone))
                << "row " << c.row << " " << hz << " Hz";
            EXPECT_GT(at, 20 * power_at(t.samples, from, to, hz * semitone))
                << "row " << c.row << " " << hz << " Hz";
        }
    }
}

// The writes reach the chip at the samples of their virtual times, however
// the host slices its rendering.
TEST(PresentationSound, fm_output_does_not_depend_on_the_render_slices) {
    RecordingMachine once;
    play_title_tune_from_stream();
    once.render_now();
    const std::vector<std::int16_t> whole = once.samples;

    RecordingMachine sliced;
    for (int ms = 7; ms < 9000; ms += 7) sliced.host.at_ms(ms, [&sliced](Machine&) { sliced.render_now(); });
    play_title_tune_from_stream();
    sliced.render_now();
    EXPECT_TRUE(sliced.samples == whole);
}

}  // namespace
}  // namespace vornlisk
