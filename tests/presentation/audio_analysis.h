#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Measurements on 48 kHz mono sound, for the tests of the intro tones and
// the title tune.
namespace vornlisk::testing {

using Samples = std::vector<std::int16_t>;

// The title tune's chord lengths in seconds, row by row.
inline constexpr std::array<double, 15> title_tune_lengths_s{0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25,
                                                             1,   0.5, 0.5, 0.5, 0.5,  1,    0.5};
inline constexpr double tick_seconds = 65536 / 1193182.0;

double rms(const Samples& s, double from_s, double to_s);
// Power of one frequency over a span (Goertzel).
double power_at(const Samples& s, double from_s, double to_s, double hz);

// A stretch of a square wave whose sign changes at a steady rate: one tone.
struct ToneRun {
    double start_s = 0;
    double length_s = 0;
    double frequency_hz = 0;
};
std::vector<ToneRun> square_wave_tones(const Samples& s);

// Checks that the samples hold the intro's tones, 1000, 1100 and 1000 Hz for
// five clock ticks each, back to back after the 2.16 s of bouncing lines.
void expect_intro_tones(const Samples& s);

// Times where a struck chord makes the level jump, between from_s and to_s.
std::vector<double> chord_onsets(const Samples& s, double from_s, double to_s);

}  // namespace vornlisk::testing
