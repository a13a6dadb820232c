/*
 * Cloning asks the concrete kind for a fresh instance, then fills it through the virtual
 * copyProperties; null passes through.
 */
#include "engine/ui/LayoutParameter.h"

namespace lumo2d::ui {

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    if (copy != nullptr) {
        copy->copyProperties(this);
    }
    return copy;
}

void LayoutParameter::copyProperties(LayoutParameter* model) {
    m_margin = model->m_margin;
}

}  // namespace lumo2d::ui
