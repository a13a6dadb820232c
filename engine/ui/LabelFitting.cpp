#include "engine/ui/LabelFitting.h"

#include "engine/2d/Label.h"

namespace lumo2d::ui {

void fitLabelToWidget(Label* label, const Size& widgetSize, bool ignoreSize) {
    if (ignoreSize) {
        label->setScale(1.0f);
    } else {
        const Size& textSize = label->getContentSize();
        if (textSize.width <= 0.0f || textSize.height <= 0.0f) {
            label->setScale(1.0f);
            return;
        }
        label->setScaleX(widgetSize.width / textSize.width);
        label->setScaleY(widgetSize.height / textSize.height);
    }
    label->setPosition(Vec2(widgetSize.width * 0.5f, widgetSize.height * 0.5f));
}

}  // namespace lumo2d::ui
