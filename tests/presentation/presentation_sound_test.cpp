#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "flow/data_items.h"
#include "platform/audio_mixer.h"
#include "presentation/intro.h"
#include "presentation/title_tune.h"
#include "presentation/tune_stream.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using testing::TestMachine;

constexpr double rate = AudioMixer::sample_rate;
constexpr double tick_seconds = 1 / 18.2065;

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

double rms(const std::vector<std::int16_t>& s, double from_s, double to_s) {
    const auto first = static_cast<std::size_t>(std::max(from_s, 0.0) * rate);
    const auto last = std::min(static_cast<std::size_t>(std::max(to_s, 0.0) * rate), s.size());
    if (last <= first) return 0;
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(last - first));
}

// Power of one frequency over a span (Goertzel).
double power_at(const std::vector<std::int16_t>& s, double from_s, double to_s, double hz) {
    const double w = 2 * std::numbers::pi * hz / rate, coefficient = 2 * std::cos(w);
    double q1 = 0, q2 = 0;
    for (auto i = static_cast<std::size_t>(from_s * rate); i < static_cast<std::size_t>(to_s * rate); ++i) {
        const double q0 = coefficient * q1 - q2 + s[i];
        q2 = q1;
        q1 = q0;
    }
    return q1 * q1 + q2 * q2 - coefficient * q1 * q2;
}

// A stretch of samples whose sign changes at a steady rate: one tone.
struct ToneRun {
    double start_s = 0;
    double length_s = 0;
    double frequency_hz = 0;
};

// Splits the sounding part of a square wave into tones: consecutive half
// periods that differ by at most a sample belong to one tone; the odd
// fragments where one tone gives way to the next are dropped.
std::vector<ToneRun> square_wave_tones(const std::vector<std::int16_t>& s) {
    auto sign = [](std::int16_t v) { return (v > 0) - (v < 0); };
    std::vector<std::size_t> flips;  // where each half period starts, and the end
    for (std::size_t i = 1; i < s.size(); ++i)
        if (sign(s[i]) != sign(s[i - 1])) flips.push_back(i);
    struct Group {
        std::size_t first, last;  // indices into flips
    };
    std::vector<Group> groups;
    for (std::size_t n = 0; n + 1 < flips.size(); ++n) {
        if (s[flips[n]] == 0) continue;  // silence until the next flip
        const std::size_t half = flips[n + 1] - flips[n];
        const bool continues =
            !groups.empty() && groups.back().last == n &&
            std::abs(static_cast<long>(half) - static_cast<long>(flips[n] - flips[n - 1])) <= 1;
        if (continues)
            groups.back().last = n + 1;
        else
            groups.push_back({n, n + 1});
    }
    std::erase_if(groups, [](const Group& g) { return g.last - g.first < 3; });
    std::vector<ToneRun> tones;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t start = flips[groups[g].first], end = flips[groups[g].last];
        // A tone lasts until the next one starts, fragments included.
        const std::size_t until = g + 1 < groups.size() && flips[groups[g + 1].first] - end < 100
                                      ? flips[groups[g + 1].first]
                                      : end;
        const double half_periods = static_cast<double>(groups[g].last - groups[g].first);
        tones.push_back({start / rate, (until - start) / rate, half_periods / 2 / ((end - start) / rate)});
    }
    return tones;
}

TEST(PresentationSound, intro_tones_are_1000_1100_1000_hz_of_5_ticks_each) {
    RecordingMachine t;
    play_intro_animation();
    t.render_now();
    const std::vector<ToneRun> tones = square_wave_tones(t.samples);
    ASSERT_EQ(tones.size(), 3u);
    const double tone_s = 5 * tick_seconds;
    const std::vector<double> frequencies{1000, 1100, 1000};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_NEAR(tones[n].frequency_hz, frequencies[n], 10) << "tone " << n;
        EXPECT_NEAR(tones[n].length_s, tone_s, 0.002) << "tone " << n;
        EXPECT_NEAR(tones[n].start_s, 2.16 + n * tone_s, 0.003) << "tone " << n;
    }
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

    // Coarse: a 20 ms stretch much louder than the one before; then the
    // millisecond within it where the level jumps most.
    constexpr double window_s = 0.02, fine_s = 0.005;
    std::vector<double> onsets;
    for (double at = 0; at + window_s < end_s; at += 0.005) {
        const double before = rms(t.samples, at - window_s, at), after = rms(t.samples, at, at + window_s);
        if (after < 1500 || after < 1.4 * before || (!onsets.empty() && at - onsets.back() < 0.1)) continue;
        double best = at, best_jump = 0;
        for (double f = std::max(at - fine_s, 0.0); f < at + window_s; f += 0.001) {
            const double jump = rms(t.samples, f, f + fine_s) - rms(t.samples, f - fine_s, f);
            if (jump > best_jump) {
                best = f;
                best_jump = jump;
            }
        }
        onsets.push_back(best);
    }
    ASSERT_EQ(onsets.size(), key_ons.size());
    const std::vector<double> lengths{0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25, 1, 0.5, 0.5, 0.5, 0.5, 1};
    for (std::size_t n = 0; n < onsets.size(); ++n) {
        EXPECT_NEAR(onsets[n], key_ons[n], 0.003) << "chord " << n + 1;
        if (n + 1 < onsets.size()) {
            EXPECT_NEAR(onsets[n + 1] - onsets[n], lengths[n], tick_seconds + 0.005) << "chord " << n + 1;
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
