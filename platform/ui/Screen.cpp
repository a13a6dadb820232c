#include "platform/ui/Screen.h"

namespace plat::ui {

Rect Screen::bounds() const {
    auto size = DeviceInfo::shared().screenSize();
    return Rect(0, 0, size.width, size.height);
}

double Screen::scale() const {
    return DeviceInfo::shared().screenScale();
}

}  // namespace plat::ui
