/*
 * Reads size and scale from the shared DeviceInfo at each call and stores nothing.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Application.h"

#include <utility>

namespace plat::ui {

Rect Screen::bounds() const {
    auto size = DeviceInfo::shared().screenSize();
    double width = size.width, height = size.height;
    auto orientation = Application::shared().statusBarOrientation();
    // A 320 by 480 size becomes 480 by 320 in landscape; an unknown orientation leaves it as
    // reported.
    if (orientation != InterfaceOrientation::Unknown && isLandscape(orientation) != (width > height)) {
        std::swap(width, height);
    }
    return Rect(0, 0, width, height);
}

double Screen::scale() const {
    return DeviceInfo::shared().screenScale();
}

}  // namespace plat::ui
