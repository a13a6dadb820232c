/*
 * Makes linear rules and copies them; any model gives its margin, but only a linear one gives its
 * gravity, so mixed kinds can be copied.
 */
#include "engine/ui/LinearLayoutParameter.h"

namespace lumo2d::ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new LinearLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() {
    return create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        setGravity(linear->m_linearGravity);
    }
}

}  // namespace lumo2d::ui
