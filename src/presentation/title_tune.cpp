#include "presentation/title_tune.h"

#include "data/records.h"
#include "platform/ports.h"
#include "platform/timing.h"
#include "presentation/note_table.h"

namespace vornlisk {

namespace {

constexpr std::uint16_t opl_index_port = 0x228;
constexpr std::uint16_t opl_data_port = 0x229;
constexpr int key_on = 0x20;

// The voice set-up of every channel, in the order it is written: registers
// relative to the channel's modulator slot, and their values.
struct VoiceRegister {
    int offset;
    int value;
};
constexpr std::array<VoiceRegister, 8> voice_registers{{
    {0x20, 1},     // modulator: frequency multiple 1
    {0x23, 1},     // carrier: frequency multiple 1
    {0x40, 0x1F},  // modulator: output level 31
    {0x43, 0},     // carrier: full output level
    {0x60, 0xE4},  // modulator: attack 14, decay 4
    {0x63, 0xE4},  // carrier: attack 14, decay 4
    {0x80, 0x9D},  // modulator: sustain level 9, release 13
    {0x83, 0x9D},  // carrier: sustain level 9, release 13
}};

const Note* find_note(const std::string& name) {
    for (const Note& note : note_table)
        if (note.name == name) return &note;
    return nullptr;
}

// Key-on with the note's frequency number; a name outside the table leaves
// the channel silent.
void strike(int channel, const TuneRow::Voice& voice) {
    const Note* note = find_note(voice.note);
    if (note == nullptr) return;
    opl_write(0xA0 + channel, note->low_byte());
    opl_write(0xB0 + channel, voice.octave * 4 + key_on + note->high_bits());
}

// A reading below the chord's start means the day has turned; counting on
// past midnight lets the chord still last its full length.
double seconds_since(float start) {
    double now = seconds_since_midnight();
    if (now < start) now += clock_day_seconds;
    return now;
}

TuneRow take_tune_row() {
    TuneRow row;
    for (TuneRow::Voice& voice : row.voices) {
        voice.octave = data_items.take_integer();
        voice.note = data_items.take_text();
    }
    row.seconds = data_items.take_number();
    return row;
}

}  // namespace

void opl_write(int reg, int value) {
    port_out(opl_index_port, static_cast<std::uint8_t>(reg & 0xFF));
    port_out(opl_data_port, static_cast<std::uint8_t>(value & 0xFF));
}

void setup_fm_voices() {
    for (int reg = 0; reg <= 0xE0; ++reg) opl_write(reg, 0);
    for (int channel = 0; channel < 3; ++channel)
        for (const VoiceRegister& voice_register : voice_registers)
            opl_write(voice_register.offset + channel, voice_register.value);
}

void play_tune_rows(int row_count, const std::function<TuneRow()>& next_row) {
    for (int row_number = 1; row_number <= row_count; ++row_number) {
        const float start = seconds_since_midnight();
        const TuneRow row = next_row();
        for (int channel = 0; channel < 3; ++channel) strike(channel, row.voices[channel]);
        const double end = static_cast<double>(start) + static_cast<double>(row.seconds);
        while (end > seconds_since(start)) {
        }
        for (int channel = 0; channel < 3; ++channel) opl_write(0xB0 + channel, 0);
    }
}

void play_title_tune() {
    const int row_count = data_items.take_integer();
    play_tune_rows(row_count, take_tune_row);
}

}  // namespace vornlisk
