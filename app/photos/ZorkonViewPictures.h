#pragma once
// Pictures of exactly what a scroll view or a web view shows: what goes to the receiver. Called
// on the main thread. A scale of 0 means the screen's.

#include "platform/graphics/Image.h"

namespace plat::ui {
class ScrollView;
}
namespace plat::web {
class WebView;
}

namespace Zorkon {

// The scroll view's frame size: its layer drawn as zoomed and laid out, moved by the content
// offset taken to whole points toward zero.
plat::Image screenshotWithScale(plat::ui::ScrollView& scrollView, double scale);

// The web view's bounds size, with no offset applied.
plat::Image screenshotWithScale(plat::web::WebView& webView, double scale);

}  // namespace Zorkon
