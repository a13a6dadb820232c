#pragma once
// The screen as plat::DeviceInfo reports it (tests pin it): bounds in points and scale. The
// bounds turn with the interface orientation once the window has rotated.

#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {

class Screen {
public:
    static Screen mainScreen() { return {}; }
    Rect bounds() const;
    double scale() const;
};

}  // namespace plat::ui
