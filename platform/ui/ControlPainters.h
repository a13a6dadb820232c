#pragma once
// What each control class paints of itself, in its bounds coordinates: label text, button title
// and images by state, image view by content mode, segmented control, slider, stepper, switch,
// text field, page control, toolbar and table cell accessories. Other views paint nothing of their
// own.

#include "platform/graphics/GraphicsContext.h"

namespace plat::ui {

class View;

void paintViewContent(GraphicsContext& context, View& view);

// The colour controls are tinted with.
inline constexpr Color kTintColor{0, 122 / 255.0, 1, 1};

}  // namespace plat::ui
