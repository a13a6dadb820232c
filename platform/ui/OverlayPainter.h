#pragma once
// What lies over a window's views: an alert shown by the application, centred on a dimmed
// window, with its title, message and buttons (two side by side, otherwise one under another).

#include "platform/graphics/GraphicsContext.h"

namespace plat::ui {

class AlertView;

void paintAlertOverlay(GraphicsContext& context, AlertView& alert, const Rect& area);

}  // namespace plat::ui
