#pragma once
// What each control class paints of itself, in its bounds coordinates: label text, button title
// and images by state, image view by content mode, segmented control, slider, stepper, switch,
// text field, page control, bars (BarPainters) and table cell accessories. Other views paint nothing of their
// own.

#include "platform/graphics/GraphicsContext.h"

#include <string>

namespace plat::ui {

class View;

void paintViewContent(GraphicsContext& context, View& view);

// One text in the rectangle, centred vertically.
void drawCentredText(GraphicsContext& context, const std::string& text, const Rect& rect, const Font& font,
                     const Color& color, TextAlignment alignment, bool wraps);

// The colour controls are tinted with.
inline constexpr Color kTintColor{0, 122 / 255.0, 1, 1};

}  // namespace plat::ui
