#pragma once
// The walk both linear managers make: each widget child whose rule in use is linear, in child-list
// order, with that rule. The list is held for the walk, so that moving a child frees none.

#include "engine/base/Vector.h"
#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/Widget.h"

namespace lumo2d::ui {

template <class Place>
void forEachLinearChild(LayoutProtocol* layout, Place place) {
    const Vector<Node*> children = layout->getLayoutElements();
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        if (child == nullptr) {
            continue;
        }
        if (auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter())) {
            place(child, parameter);
        }
    }
}

}  // namespace lumo2d::ui
