#pragma once
// Whether what a game window shows can be read (tests/support/graphics/Contrast.h): walks the
// window's widgets for the texts it has drawn and its buttons and check boxes, and measures each
// one's rectangle in a picture of the window: the engine view's frame on the handset, or the table
// frame the TV gets.

#include "tests/support/graphics/Contrast.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Hollo3D {
class CWidget;
class CWinUI;
}  // namespace Hollo3D

namespace support {

// Where a window's units lie in the picture: in the view (the window fitted to the handset's
// screen; the picture's scale is pixels per view point), or one unit a picture point from the
// window's place (a window drawn at its own size, as the game draws a table and its seats for the
// TV).
enum class WindowPlacement { InView, OwnSize };

// The window's rectangle of the widget in picture points.
plat::Rect WidgetFrame(Hollo3D::CWinUI& window, const Hollo3D::CWidget& widget, WindowPlacement placement);
// Whether the widget is shown: visible and not faded out.
bool WidgetShown(const Hollo3D::CWidget& widget);
// Whether `inner` lies wholly within `outer`, its edges included.
inline bool Inside(const plat::Rect& inner, const plat::Rect& outer) {
    return inner.x() >= outer.x() && inner.y() >= outer.y() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}
// Whether its picture is on the move (a glide or a fade), away from its rectangle for a while.
bool WidgetMoving(const Hollo3D::CWidget& widget);

// Every text widget that has text drawn, and every button and check box, shown in the window
// (hidden, faded and moving ones left out), measured in `picture`; a disabled button counts as
// dimmed on purpose.
std::vector<ContrastFinding> measureContrast(Hollo3D::CWinUI& window, const plat::Image& picture,
                                             WindowPlacement placement = WindowPlacement::InView);

}  // namespace support
