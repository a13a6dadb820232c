#pragma once
// The media screens keep the demo overlay off their controls and lines: once demoCallback has put
// it at the bottom of the screen (a block the base posts to the main queue), this moves it to the
// room the screen makes for it.

#include "app/shell/ZKBaseViewController.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace DemoOverlayPlacement {

// Gap between the overlay and what lies around it, in points.
constexpr double kGap = 12;

// After the overlay shows on `screen`'s view (posted behind the base's showing), calls `place` with
// the screen and the overlay, from the main queue, while the screen lives. Any thread.
void afterShown(const std::shared_ptr<ZKBaseViewController>& screen,
                std::function<void(ZKBaseViewController& screen, plat::ui::View& overlay)> place);

}  // namespace DemoOverlayPlacement
