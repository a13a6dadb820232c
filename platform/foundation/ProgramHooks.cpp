/*
 * Forwards alerts and URL requests to one process-wide set of hooks. The set has no lock, so it
 * must be installed before other threads can call in. An empty hook is tested before each call,
 * because calling an empty std::function throws.
 */
#include "platform/foundation/ProgramHooks.h"

#include <utility>

namespace plat {

namespace {

ProgramHooks& installed() {
    static ProgramHooks hooks;
    return hooks;
}

}  // namespace

void installProgramHooks(ProgramHooks hooks) {
    installed() = std::move(hooks);
}

void showAlert(const std::string& title, const std::string& message, const std::string& button) {
    if (const auto& hook = installed().showAlert) {
        hook(title, message, button);
    }
}

bool openURL(const URL& url) {
    const auto& hook = installed().openURL;
    return hook && hook(url);
}

bool openURLFromOutside(const URL& url, const std::string& sourceApplication) {
    const auto& hook = installed().openURLFromOutside;
    return hook && hook(url, sourceApplication);
}

}  // namespace plat
