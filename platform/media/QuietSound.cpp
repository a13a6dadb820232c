#include "platform/media/QuietSound.h"

#include <dlfcn.h>

#include <cstdlib>

namespace plat::media {

namespace {

// ALSA's error handler type and setter, as libasound exports them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void sayNothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietSound() {
    if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) {
        return;
    }
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL Soft loads the same library when it probes ALSA; this reference keeps it, and the
    // handler, for the life of the process.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
        if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
            set(&sayNothing);
        }
    }
}

}  // namespace plat::media
