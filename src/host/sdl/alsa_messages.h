#pragma once

namespace vornlisk {

// The ALSA library, which SDL loads for sound, writes its own complaints to
// stderr (eight lines when there is no sound card) before SDL reports the
// failure. This hands it a handler that drops them; our one warning line
// says what happened. Without the library there is nothing to do.
void silence_alsa_messages();

}  // namespace vornlisk
