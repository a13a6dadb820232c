#include "platform/ui/DesktopOpener.h"

#include "platform/core/ChildProcess.h"

#include <cstdlib>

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
    ChildProcess::Options options;
    options.arguments = {"xdg-open", url.absoluteString()};
    auto opener = ChildProcess::start(options);
    if (!opener) {
        return false;
    }
    opener->release();  // the reaper collects it once the handler has taken over
    return true;
}

}  // namespace plat::ui
