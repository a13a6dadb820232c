#pragma once
// Paints an overlay (an alert or a sheet) over the window's picture: the area it stands over dimmed,
// the panel with its title, message, text fields and buttons where Overlay::layout places them.

#include "platform/graphics/GraphicsContext.h"

namespace plat::ui {

class Overlay;

// `window`: the window's area.
void paintOverlay(GraphicsContext& context, const Overlay& overlay, const Rect& window);

}  // namespace plat::ui
