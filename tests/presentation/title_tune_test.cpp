/*
 * Plays the title tune on a test machine and checks the register writes its OPL chip records, with
 * their virtual times. Each test creates its TestMachine before calling the sound code, which is
 * handed no machine and reaches it indirectly. Rows come either from a literal list through
 * play_rows or from the data-item stream, whose reading position has to be moved first. The
 * recorded writes are then read in two ways: writes_of drops the times to compare values,
 * chord_times keeps just the times. Much of the index arithmetic rests on a full row making nine
 * writes, six for key-on and three for key-off.
 */
#include "presentation/title_tune.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "data/records.h"
#include "presentation/audio_analysis.h"
#include "presentation/tune_stream.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using testing::TestMachine;

constexpr std::int64_t ns_per_ms = 1'000'000;
using testing::tick_seconds;

// A recorded write without its time, so that expected lists can be spelled out and compared as
// whole vectors.
struct RegisterWrite {
    int reg;
    int value;
    friend bool operator==(const RegisterWrite&, const RegisterWrite&) = default;
};

std::vector<RegisterWrite> writes_of(const Machine& machine) {
    std::vector<RegisterWrite> writes;
    for (const Opl2::Write& write : machine.opl.recent_writes()) writes.push_back({write.reg, write.value});
    return writes;
}

// Plays the given rows as the tune, through the same chord loop as the title.
void play_rows(const std::vector<TuneRow>& rows) {
    // The lambda captures this counter by reference, so each call hands out the following row.
    // Asking for more rows than were given makes at() throw.
    std::size_t next = 0;
    play_tune_rows(static_cast<int>(rows.size()), [&] { return rows.at(next++); });
}

TuneRow chord(TuneRow::Voice ch0, TuneRow::Voice ch1, TuneRow::Voice ch2, float seconds) {
    return TuneRow{{ch0, ch1, ch2}, seconds};
}

// The title tune from the data-item stream, which starts behind the mouse block.
void play_title_tune_from_stream() {
    // The stream is read in sequence, so the position must be set before the tune takes its row
    // count from it.
    testing::move_to_title_tune();
    play_title_tune();
}

TEST(FmVoiceSetup, clears_registers_0_to_E0_then_writes_the_voice_table_per_channel) {
    TestMachine t;
    setup_fm_voices();
    std::vector<RegisterWrite> expected;
    // The bound is inclusive: 225 zero writes, then 8 for each of the three channels, 249 in all.
    // Order counts in the comparison.
    for (int reg = 0; reg <= 0xE0; ++reg) expected.push_back({reg, 0});
    for (int c = 0; c < 3; ++c) {
        // A channel's two operators lie three registers apart, so channel 2 uses 0x22 and 0x25,
        // 0x42 and 0x45, and so on.
        const std::vector<RegisterWrite> voice{{0x20 + c, 1},    {0x23 + c, 1},    {0x40 + c, 0x1F},
                                               {0x43 + c, 0},    {0x60 + c, 0xE4}, {0x63 + c, 0xE4},
                                               {0x80 + c, 0x9D}, {0x83 + c, 0x9D}};
        expected.insert(expected.end(), voice.begin(), voice.end());
    }
    EXPECT_EQ(writes_of(t.machine), expected);
}

TEST(OplWrite, sends_the_low_bytes_of_register_and_value) {
    TestMachine t;
    // Both arguments exceed a byte: 0x1A0 is cut to 0xA0 and 0x2B3 to 0xB3.
    opl_write(0x1A0, 0x2B3);
    EXPECT_EQ(writes_of(t.machine), (std::vector<RegisterWrite>{{0xA0, 0xB3}}));
}

TEST(TitleTune, each_row_keys_its_three_channels_on_then_off) {
    TestMachine t;
    play_title_tune_from_stream();
    const std::vector<RegisterWrite> writes = writes_of(t.machine);
    ASSERT_EQ(writes.size(), 15u * 9);
    // Per channel the low frequency byte goes to 0xA0 + c before 0xB0 + c, which holds the key-on
    // bit. The three closing writes are the key-offs.
    const std::vector<int> row_registers{0xA0, 0xB0, 0xA1, 0xB1, 0xA2, 0xB2, 0xB0, 0xB1, 0xB2};
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i].reg, row_registers[i % 9]) << "write " << i;
    // The reading position stands at the sprite file list.
    EXPECT_EQ(data_items.position(), DataItemStream::sprite_list_position);
    for (int reg : {0xB0, 0xB1, 0xB2}) EXPECT_EQ(t.machine.opl.registers()[reg], 0);
}

TEST(TitleTune, rows_give_f_number_octave_and_key_on) {
    struct Case {
        // Counted from 1, so row 9 begins at write (9 - 1) * 9 = 72.
        int row;
        std::vector<RegisterWrite> key_on;
    };
    // A 0xB0 value is key-on 0x20, plus the octave times 4, plus the top two bits of the F-number.
    // For 4 B that is 0x20 + 0x10 + 2 = 0x32, which with 0x87 makes F-number 0x287.
    const std::vector<Case> cases{
        // 4 B, 4 G, 4 D
        {1, {{0xA0, 0x87}, {0xB0, 0x32}, {0xA1, 0x02}, {0xB1, 0x32}, {0xA2, 0x81}, {0xB2, 0x31}}},
        // 4 A, 4 E, 3 C: octave 3 with C gives 0x2E
        {9, {{0xA0, 0x41}, {0xB0, 0x32}, {0xA1, 0xB0}, {0xB1, 0x31}, {0xA2, 0xAE}, {0xB2, 0x2E}}},
        // 5 G, 5 D, 4 B
        {15, {{0xA0, 0x02}, {0xB0, 0x36}, {0xA1, 0x81}, {0xB1, 0x35}, {0xA2, 0x87}, {0xB2, 0x32}}},
    };
    TestMachine t;
    play_title_tune_from_stream();
    const std::vector<RegisterWrite> writes = writes_of(t.machine);
    // Has to be fatal, because the iterators below reach as far as row 15.
    ASSERT_EQ(writes.size(), 15u * 9);
    for (const Case& c : cases) {
        const auto first = writes.begin() + (c.row - 1) * 9;
        EXPECT_EQ(std::vector<RegisterWrite>(first, first + 6), c.key_on) << "row " << c.row;
        EXPECT_EQ(std::vector<RegisterWrite>(first + 6, first + 9),
                  (std::vector<RegisterWrite>{{0xB0, 0}, {0xB1, 0}, {0xB2, 0}}))
            << "row " << c.row;
    }
}

// Names must match exactly, in case and length. The middle channel gets no key-on writes but still
// its key-off, so the row makes seven writes instead of nine.
TEST(TitleTune, a_note_name_outside_the_table_leaves_its_channel_silent) {
    for (const char* name : {"Bb", "b", "c#", "", "C# ", "CC", "H"}) {
        TestMachine t;
        play_rows({chord({4, "B"}, {4, name}, {3, "C"}, 0.25f)});
        EXPECT_EQ(
            writes_of(t.machine),
            (std::vector<RegisterWrite>{
                {0xA0, 0x87}, {0xB0, 0x32}, {0xA2, 0xAE}, {0xB2, 0x2E}, {0xB0, 0}, {0xB1, 0}, {0xB2, 0}}))
            << "note \"" << name << "\"";
    }
}

TEST(TitleTune, a_chord_of_no_length_ends_after_a_single_clock_reading) {
    TestMachine t;
    play_rows({chord({4, "B"}, {4, "G"}, {4, "D"}, 0)});
    const auto& writes = t.machine.opl.recent_writes();
    ASSERT_EQ(writes.size(), 9u);
    EXPECT_EQ(writes[6].reg, 0xB0);
    // Each clock reading takes 1 ms: the one before the row and the one wait.
    EXPECT_EQ(writes[0].at_ns, 1 * ns_per_ms);
    EXPECT_EQ(writes[6].at_ns, 2 * ns_per_ms);
}

// Virtual times of the key-on (first write) of each row and of the last key-off.
struct ChordTimes {
    std::vector<double> starts;
    double end = 0;
};

// Takes each ninth write as the start of a row, so it suits tunes in which no channel is silent.
// Without writes, starts stays empty and end stays 0.
ChordTimes chord_times(const Machine& machine) {
    ChordTimes times;
    const auto& writes = machine.opl.recent_writes();
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (i % 9 == 0) times.starts.push_back(static_cast<double>(writes[i].at_ns) / 1e9);
    if (!writes.empty()) times.end = static_cast<double>(writes.back().at_ns) / 1e9;
    return times;
}

TEST(TitleTune, chords_last_their_table_lengths_to_within_a_clock_tick) {
    const auto& lengths = testing::title_tune_lengths_s;
    TestMachine t;
    play_title_tune_from_stream();
    const ChordTimes times = chord_times(t.machine);
    ASSERT_EQ(times.starts.size(), lengths.size());
    for (std::size_t row = 0; row < lengths.size(); ++row) {
        // A row lasts until the next one starts; the last has no successor and ends at the final
        // key-off.
        const double end = row + 1 < lengths.size() ? times.starts[row + 1] : times.end;
        EXPECT_NEAR(end - times.starts[row], lengths[row], tick_seconds + 0.002) << "row " << row + 1;
    }
    const double total = times.end - times.starts.front();
    // Single rows may each run over by up to a tick, so the upper bound allows 15 ticks on the 7.5
    // s.
    EXPECT_GE(total, 7.5 - tick_seconds);
    EXPECT_LE(total, 7.5 + 15 * tick_seconds);
}

// A chord that ends at or past midnight: the clock falls back to 0, and the
// chord must still last its length instead of waiting for ever.
TEST(TitleTune, a_chord_across_midnight_lasts_its_length) {
    struct Case {
        std::int64_t start_of_day_seconds;
        float seconds;
    };
    // A day has 86400 s: 86398 + 4 ends 2 s past midnight, 86399 + 1 meets it, and 86399 + 0.5
    // stays short of it.
    for (const Case& c : {Case{86398, 4}, Case{86399, 1}, Case{86399, 0.5f}, Case{86399, 3.5f}}) {
        MachineOptions options;
        options.start_of_day_seconds = c.start_of_day_seconds;
        TestMachine t(options);
        // 60 s of virtual time, far above the longest chord of 4 s, so that a wait without end is
        // reported as a failure.
        t.host.idle_limit_ns = 60'000 * ns_per_ms;
        const auto ended = testing::run_until_end([&] {
            play_rows({chord({4, "B"}, {4, "G"}, {4, "D"}, c.seconds)});
        });
        ASSERT_FALSE(ended.has_value()) << "the chord from " << c.start_of_day_seconds << " never ended";
        const ChordTimes times = chord_times(t.machine);
        EXPECT_NEAR(times.end - times.starts.front(), c.seconds, tick_seconds + 0.002)
            << "from " << c.start_of_day_seconds << " for " << c.seconds;
    }
}

}  // namespace
}  // namespace vornlisk
