/*
 * Turns stretches of samples into numbers a test can check: loudness, the strength of one
 * frequency, the pitch and span of square wave tones, and the moments when chords start. Times
 * count in seconds from the first sample and pass through one clamped conversion to indices, so a
 * span may reach past either end. The tone check builds on the square wave measurement and the
 * onset search on the loudness; nothing is kept between calls.
 */
#include "presentation/audio_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vornlisk::testing {

namespace {
constexpr double rate = 48000;

// Truncates to a whole index and clamps it to 0 through s.size(): 0.5 s is index 24000, and a time
// past the end gives the end index.
std::size_t sample_at(const Samples& s, double t) {
    return std::min(static_cast<std::size_t>(std::max(t, 0.0) * rate), s.size());
}
}  // namespace

double rms(const Samples& s, double from_s, double to_s) {
    const std::size_t first = sample_at(s, from_s), last = sample_at(s, to_s);
    // An empty or reversed span counts as silence, which also avoids dividing by zero;
    // chord_onsets relies on this when it looks back before time 0.
    if (last <= first) return 0;
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(last - first));
}

double power_at(const Samples& s, double from_s, double to_s, double hz) {
    const double w = 2 * std::numbers::pi * hz / rate, coefficient = 2 * std::cos(w);
    double q1 = 0, q2 = 0;
    for (std::size_t i = sample_at(s, from_s); i < sample_at(s, to_s); ++i) {
        const double q0 = coefficient * q1 - q2 + s[i];
        q2 = q1;
        q1 = q0;
    }
    // The result is not divided by the number of samples, so compare powers over spans of equal
    // length.
    return q1 * q1 + q2 * q2 - coefficient * q1 * q2;
}

// Consecutive half periods that differ by at most a sample belong to one
// tone; the odd fragments where one tone gives way to the next are dropped.
std::vector<ToneRun> square_wave_tones(const Samples& s) {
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
        // The group must end exactly at flip n, which also guarantees n >= 1 for flips[n - 1]. At
        // 1100 Hz half periods last about 21.8 samples, so 21 and 22 stay together; coming from 24
        // at 1000 Hz the change is at least 2 and opens a new group.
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
        const std::size_t next_start = g + 1 < groups.size() ? flips[groups[g + 1].first] : end;
        // A gap under 100 samples, about 2 ms, counts as a fragment; a longer one leaves the tone
        // at its own end.
        const std::size_t until = next_start - end < 100 ? next_start : end;
        const double half_periods = static_cast<double>(groups[g].last - groups[g].first);
        const auto seconds = [](std::size_t samples) { return static_cast<double>(samples) / rate; };
        // The pitch comes from the grouped half periods alone: 10 of them over 240 samples are 5
        // periods in 5 ms, 1000 Hz.
        tones.push_back({seconds(start), seconds(until - start), half_periods / 2 / seconds(end - start)});
    }
    return tones;
}

void expect_intro_tones(const Samples& s) {
    const std::vector<ToneRun> tones = square_wave_tones(s);
    ASSERT_EQ(tones.size(), 3u);
    const double tone_s = 5 * tick_seconds;
    const std::vector<double> frequencies{1000, 1100, 1000};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_NEAR(tones[n].frequency_hz, frequencies[n], 10) << "tone " << n;
        EXPECT_NEAR(tones[n].length_s, tone_s, 0.002) << "tone " << n;
        EXPECT_NEAR(tones[n].start_s, 2.16 + static_cast<double>(n) * tone_s, 0.003) << "tone " << n;
    }
}

// Coarse: a 20 ms stretch much louder than the one before; then the
// millisecond within it where the level jumps most.
std::vector<double> chord_onsets(const Samples& s, double from_s, double to_s) {
    constexpr double window_s = 0.02, fine_s = 0.005, min_level = 1500, min_rise = 1.4, min_gap_s = 0.1;
    std::vector<double> onsets;
    for (double at = from_s; at + window_s < to_s; at += 0.005) {
        const double before = rms(s, at - window_s, at), after = rms(s, at, at + window_s);
        // The windows overlap, so one strike can pass the level tests at several steps; the gap
        // keeps the first. The difference can be negative, because the refined onset may lie after
        // at.
        if (after < min_level || after < min_rise * before ||
            (!onsets.empty() && at - onsets.back() < min_gap_s))
            continue;
        double best = at, best_jump = 0;
        for (double f = std::max(at - fine_s, 0.0); f < at + window_s; f += 0.001) {
            const double jump = rms(s, f, f + fine_s) - rms(s, f - fine_s, f);
            if (jump > best_jump) {
                best = f;
                best_jump = jump;
            }
        }
        onsets.push_back(best);
    }
    return onsets;
}

}  // namespace vornlisk::testing
