#include "engine/ui/LayoutParameter.h"

namespace lumo2d::ui {

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    if (copy != nullptr) {
        copy->copyProperties(this);
    }
    return copy;
}

void LayoutParameter::copyProperties(LayoutParameter*) {}

}  // namespace lumo2d::ui
