/*
 * Turns a widget's size into a label's scale and position, and a float side into a whole number.
 */
#include "engine/ui/LabelFitting.h"

#include "engine/2d/Label.h"

#include <cmath>

namespace lumo2d::ui {

void fitLabelToWidget(Label* label, const Size& widgetSize, bool ignoreSize) {
    if (ignoreSize) {
        label->setScale(1.0f);
    } else {
        const Size& textSize = label->getContentSize();
        // Keeps the divisions below from dividing by zero. Text 50 wide in a widget 100 wide gets
        // a scale of 2.
        if (textSize.width <= 0.0f || textSize.height <= 0.0f) {
            label->setScale(1.0f);
            return;
        }
        label->setScaleX(widgetSize.width / textSize.width);
        label->setScaleY(widgetSize.height / textSize.height);
    }
    label->setPosition(Vec2(widgetSize.width * 0.5f, widgetSize.height * 0.5f));
}

unsigned int labelSide(float side) {
    // Written as a negation so that NaN, for which the comparison is false, gives 0 too.
    if (!(side > 0.0f)) {
        return 0;
    }
    constexpr float kLargest = 4294967040.0f;  // the largest float below 2^32
    // Clamped before the cast, since converting a float beyond the target's range is undefined.
    // 12.7 gives 12.
    return static_cast<unsigned int>(std::fmin(side, kLargest));
}

}  // namespace lumo2d::ui
