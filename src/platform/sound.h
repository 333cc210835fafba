#pragma once

namespace vornlisk {

// Sounds the speaker for duration clock ticks. Waits until an earlier tone
// has all but finished, then starts this one and returns at once.
void play_tone(int frequency_hz, float duration_ticks);

}  // namespace vornlisk
