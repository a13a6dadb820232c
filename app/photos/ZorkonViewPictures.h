#pragma once
// Pictures of exactly what a scroll view shows: what goes to the receiver. Called on the main
// thread. A scale of 0 means the screen's. (A web view's picture comes from its page:
// WebView::pictureWithScale(scale, done).)

#include "platform/graphics/Image.h"

namespace plat::ui {
class ScrollView;
}

namespace Zorkon {

// The scroll view's frame size: its layer drawn as zoomed and laid out, moved by the content
// offset taken to whole points toward zero.
plat::Image screenshotWithScale(plat::ui::ScrollView& scrollView, double scale);

}  // namespace Zorkon
