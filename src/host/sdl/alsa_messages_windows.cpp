#include "host/sdl/alsa_messages.h"

namespace vornlisk {

// SDL plays through Windows' own sound system: there is no ALSA library to
// quieten.
void silence_alsa_messages() {}

}  // namespace vornlisk
