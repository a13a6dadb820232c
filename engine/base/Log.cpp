#include "engine/base/Log.h"

#include "engine/base/Console.h"
#include "engine/base/Director.h"
#include "platform/core/RunLoop.h"

#include <cstdio>
#include <cstring>

namespace lumo2d {

namespace {
constexpr size_t kMaxLogLength = 16 * 1024;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

void logv(const char* format, va_list args) {
    char buffer[kMaxLogLength + 1];
    std::vsnprintf(buffer, kMaxLogLength - 3, format, args);
    std::strcat(buffer, "\n");

    std::printf("lumo2d: %s", buffer);
    std::fflush(stdout);

    // Logging never makes a director: only an existing one, on its own thread, gets the line.
    Director* director = Director::getExistingInstance();
    if (director != nullptr && plat::RunLoop::isMainThread() && director->getConsole() != nullptr) {
        director->getConsole()->log(buffer);
    }
}

}  // namespace lumo2d
