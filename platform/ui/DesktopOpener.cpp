#include "platform/ui/DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace plat::ui {

namespace {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool openWithDesktop(const URL& url) {
    if (!hasDisplay() || url.scheme().empty()) {  // with a scheme the text cannot pass for an option
        return false;
    }
    std::string program = "xdg-open";
    std::string text = url.absoluteString();
    char* argv[] = {program.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace plat::ui
