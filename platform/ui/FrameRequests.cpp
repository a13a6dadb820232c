/*
 * Keeps one listener for the whole process and calls it on each request; while it is empty a
 * request does nothing.
 */
#include "platform/ui/FrameRequests.h"

namespace plat::ui {

namespace {

std::function<void()>& listener() {
    static std::function<void()> current;
    return current;
}

}  // namespace

// The parameter hides the function of the same name, hence the qualified call.
void FrameRequests::setListener(std::function<void()> listener) {
    ::plat::ui::listener() = std::move(listener);
}

void FrameRequests::request() {
    if (auto& current = listener()) {
        current();
    }
}

}  // namespace plat::ui
