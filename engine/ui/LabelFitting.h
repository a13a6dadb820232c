#pragma once
// The fitting shared by the char-map and bitmap-font text widgets: a widget that ignores its own size
// shows its label at scale 1; otherwise the label is stretched to the widget's size, or left at
// scale 1 and where it is when it has no area. A fitted label sits in the widget's middle. The text
// widgets also share how a size becomes a label's whole-point side.

#include "engine/base/Size.h"

namespace lumo2d {
class Label;
}

namespace lumo2d::ui {

void fitLabelToWidget(Label* label, const Size& widgetSize, bool ignoreSize);

// A label side in whole points: fractions dropped, and a size from a file that is negative, not a
// number or beyond the range held at the range's ends.
unsigned int labelSide(float side);

}  // namespace lumo2d::ui
