#pragma once
// Taps a game-engine widget the way a finger would: the widget found by its window and UID, a
// touch begun and ended at its centre in view points through the engine view, so the layer, the
// application's trackers and the window stack all take part. The end repeats the start point
// exactly, as the trackers match a touch by its previous point.

#include "engine/base/Vec2.h"

#include <cstdint>
#include <optional>

namespace Hollo3D {
class CWinUI;
}

namespace support {

class EngineView;

// The centre of the window's widget with the UID in view points (origin top left); none when the
// window has no such widget.
std::optional<lumo2d::Vec2> WidgetCentre(Hollo3D::CWinUI& window, uint32_t uid);
// A point of the window, in its units, in view points.
lumo2d::Vec2 WindowToView(Hollo3D::CWinUI& window, float x, float y);
// Taps it; false, nothing sent, when there is no such widget.
bool TapWidget(EngineView& view, Hollo3D::CWinUI& window, uint32_t uid);

}  // namespace support
