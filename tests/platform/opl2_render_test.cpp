// The synthesiser's output, sample for sample, against libadplug's CEmuopl
// running at every sample: what the game's sound was made with. Opl2 leaves
// the emulator idle while the chip is silent; these cases have notes that
// die away, long silences, and notes after them that start with tremolo and
// vibrato, whose phase runs on through the silence.
#include <adplug/emuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/opl2.h"

namespace vornlisk {
namespace {

constexpr int rate = AudioMixer::sample_rate;

struct TimedWrite {
    std::int64_t sample;
    int reg;
    int value;
};

// One voice on channel 0: both operators with the given 0x20 flags (0xC0
// adds tremolo and vibrato), a fast attack, sustain and a release rate.
std::vector<TimedWrite> voice(std::int64_t at, int flags, int release) {
    std::vector<TimedWrite> writes;
    for (int slot : {0x00, 0x03}) {
        writes.push_back({at, 0x20 + slot, flags});
        writes.push_back({at, 0x40 + slot, 0x10});
        writes.push_back({at, 0x60 + slot, 0xF4});
        writes.push_back({at, 0x80 + slot, 0x20 | release});
    }
    writes.push_back({at, 0xC0, 0x0E});  // feedback, the modulator into the carrier
    return writes;
}

void note(std::vector<TimedWrite>& writes, int channel, std::int64_t on, std::int64_t off, int fnum) {
    writes.push_back({on, 0xA0 + channel, fnum & 0xFF});
    writes.push_back({on, 0xB0 + channel, 0x30 | (fnum >> 8)});
    writes.push_back({off, 0xB0 + channel, 0x10 | (fnum >> 8)});
}

struct Case {
    std::string name;
    std::vector<TimedWrite> writes;
    std::int64_t samples;
    std::int64_t slice;  // samples per render call
};

std::vector<TimedWrite> sorted(std::vector<TimedWrite> writes) {
    std::stable_sort(writes.begin(), writes.end(),
                     [](const TimedWrite& a, const TimedWrite& b) { return a.sample < b.sample; });
    return writes;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    {
        // A note with tremolo and vibrato at full depth, its release tail,
        // 2.5 s of silence and the same note again at an odd sample.
        std::vector<TimedWrite> w = voice(0, 0xE1, 0x6);
        w.push_back({0, 0xBD, 0xC0});
        note(w, 0, 100, 9'000, 0x244);
        note(w, 0, 140'001, 150'000, 0x244);
        all.push_back({"tail_silence_and_next_note_with_tremolo_and_vibrato", sorted(w), 170'000, 960});
    }
    {
        // The depths change while the chip is silent; the next note must
        // use the new ones from the sample of the write.
        std::vector<TimedWrite> w = voice(0, 0xE1, 0xF);
        note(w, 0, 0, 2'000, 0x1A0);
        w.push_back({50'000, 0xBD, 0xC0});
        note(w, 0, 50'000, 60'000, 0x1A0);
        w.push_back({80'003, 0xBD, 0x00});
        note(w, 0, 90'000, 95'000, 0x1A0);
        all.push_back({"depth_changes_in_silence", sorted(w), 110'000, 1'000'000});
    }
    {
        // Three channels ending at different times, written in render
        // slices of odd lengths.
        std::vector<TimedWrite> w = voice(0, 0x21, 0x8);
        for (const TimedWrite& write : voice(0, 0x61, 0x3))
            w.push_back({write.sample, write.reg + 1, write.value});  // channel 1: operators 0x01 and 0x04
        note(w, 0, 10, 4'000, 0x2AE);
        note(w, 1, 20, 30'000, 0x158);
        note(w, 0, 70'000, 70'500, 0x2AE);
        all.push_back({"channels_ending_apart_in_odd_slices", sorted(w), 100'000, 777});
    }
    {
        // A note keyed off and on again before its tail has died away.
        std::vector<TimedWrite> w = voice(0, 0x21, 0x2);
        note(w, 0, 0, 1'000, 0x200);
        note(w, 0, 3'000, 4'000, 0x200);
        all.push_back({"key_on_inside_the_tail", sorted(w), 60'000, 480});
    }
    {
        // The rhythm section: its noise changes at every sample and the hi-hat
        // takes its phase from an operator that runs on while silent. The
        // drums, silence with rhythm mode still on, the hi-hat again.
        std::vector<TimedWrite> w;
        for (int op : {0x10, 0x13, 0x11, 0x14, 0x12, 0x15}) {
            w.push_back({0, 0x20 + op, 0x01});
            w.push_back({0, 0x40 + op, 0x00});
            w.push_back({0, 0x60 + op, 0xF6});
            w.push_back({0, 0x80 + op, 0x27});
        }
        for (int ch : {6, 7, 8}) {
            w.push_back({0, 0xA0 + ch, 0x50 + ch});
            w.push_back({0, 0xB0 + ch, 0x09});
        }
        w.push_back({100, 0xBD, 0x3F});
        w.push_back({2'000, 0xBD, 0x20});
        w.push_back({60'001, 0xBD, 0x21});
        w.push_back({62'000, 0xBD, 0x20});
        all.push_back({"rhythm_section_through_silence", sorted(w), 100'000, 960});
    }
    {
        // Nothing is ever written: silence from the first sample.
        all.push_back({"no_writes", {}, 30'000, 4'096});
    }
    return all;
}

// CEmuopl at every sample, each write applied before the sample it is due at.
std::vector<std::int32_t> reference(const Case& c) {
    std::srand(1);  // the emulator's rhythm noise comes from rand()
    CEmuopl chip(rate, true, false);
    chip.init();
    std::vector<std::int32_t> out;
    std::vector<short> buffer;
    std::size_t next = 0;
    std::int64_t now = 0;
    while (now < c.samples) {
        while (next < c.writes.size() && c.writes[next].sample <= now) {
            chip.write(c.writes[next].reg, c.writes[next].value);
            ++next;
        }
        const std::int64_t until =
            next < c.writes.size() ? std::min(c.writes[next].sample, c.samples) : c.samples;
        buffer.resize(static_cast<std::size_t>(until - now));
        chip.update(buffer.data(), static_cast<int>(buffer.size()));
        out.insert(out.end(), buffer.begin(), buffer.end());
        now = until;
    }
    return out;
}

// The nanosecond at which a write lands on the given sample.
std::int64_t ns_of_sample(std::int64_t sample) { return (sample * 1'000'000'000 + rate - 1) / rate; }

std::vector<std::int32_t> rendered(const Case& c) {
    std::srand(1);
    Opl2 opl;
    opl.set_rendering(true);
    for (const TimedWrite& write : c.writes) {
        const std::int64_t at_ns = ns_of_sample(write.sample);
        opl.port_out(0x228, static_cast<std::uint8_t>(write.reg), at_ns);
        opl.port_out(0x229, static_cast<std::uint8_t>(write.value), at_ns);
    }
    std::vector<std::int32_t> out(static_cast<std::size_t>(c.samples), 0);
    for (std::int64_t first = 0; first < c.samples; first += c.slice) {
        const std::int64_t count = std::min(c.slice, c.samples - first);
        opl.render(first, rate,
                   std::span(out).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
    }
    return out;
}

TEST(Opl2Render, output_is_the_emulator_run_at_every_sample) {
    for (const Case& c : cases()) {
        for (const TimedWrite& write : c.writes)
            ASSERT_EQ(sample_at_ns(ns_of_sample(write.sample), rate), write.sample);
        const std::vector<std::int32_t> expected = reference(c), got = rendered(c);
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        const auto loud =
            std::count_if(expected.begin(), expected.end(), [](std::int32_t s) { return s != 0; });
        if (!c.writes.empty()) {
            EXPECT_GT(loud, 1000) << c.name << ": the case makes no sound to compare";
        }
        const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
        EXPECT_EQ(differ.first, got.end())
            << c.name << ": first difference at sample " << (differ.first - got.begin());
    }
}

}  // namespace
}  // namespace vornlisk
