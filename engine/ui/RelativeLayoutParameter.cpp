/*
 * Makes autoreleased relative rules and copies one rule's settings into another.
 */
#include "engine/ui/RelativeLayoutParameter.h"

namespace lumo2d::ui {

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    auto* parameter = new RelativeLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() {
    return create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A model of another kind still hands over the base properties copied above; the alignment and
    // both names then keep their present values.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        setAlign(relative->m_relativeAlign);
        setRelativeName(relative->m_relativeLayoutName);
        setRelativeToWidgetName(relative->m_relativeWidgetName);
    }
}

}  // namespace lumo2d::ui
