#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace vornlisk {

// One chord of the tune: an octave (the chip's block number) and a note name
// for each of FM channels 0, 1 and 2, and the chord's length in seconds.
struct TuneRow {
    struct Voice {
        std::int16_t octave = 0;
        std::string note;
    };
    std::array<Voice, 3> voices;
    float seconds = 0;
};

void opl_write(int reg, int value);
void setup_fm_voices();
// Reads the row count and the rows from the data-item stream and plays them;
// returns when the last chord has ended.
void play_title_tune();
// Plays row_count chords, taking each row from next_row once its chord's
// time has started.
void play_tune_rows(int row_count, const std::function<TuneRow()>& next_row);

}  // namespace vornlisk
