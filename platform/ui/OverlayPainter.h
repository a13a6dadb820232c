#pragma once
// Paints an overlay (an alert or a sheet) over the window's picture: the window dimmed, the panel
// with its title, message, text fields and buttons where Overlay::layout places them.

#include "platform/graphics/GraphicsContext.h"

namespace plat::ui {

class Overlay;

void paintOverlay(GraphicsContext& context, const Overlay& overlay, const Rect& area);

}  // namespace plat::ui
