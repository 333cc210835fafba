#include "host/sdl/alsa_messages.h"

#include <dlfcn.h>

namespace vornlisk {

namespace {

// ALSA's snd_lib_error_handler_t.
extern "C" {
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);
void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}
}

}  // namespace

void silence_alsa_messages() {
    // The same library SDL opens by this name; it stays loaded, so that the
    // handler holds when SDL opens it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    if (void* set_handler = dlsym(alsa, "snd_lib_error_set_handler"))
        reinterpret_cast<SetAlsaErrorHandler>(set_handler)(drop_alsa_message);
}

}  // namespace vornlisk
