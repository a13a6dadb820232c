#pragma once
// What a panel gives the layout managers: a manager for its layout type, the size they lay out in
// and the children they walk, in child-list order.

#include "engine/base/Size.h"
#include "engine/base/Vector.h"

namespace lumo2d {
class Node;
}

namespace lumo2d::ui {

class LayoutManager;

class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;

    // A new, autoreleased manager, or null when the panel's type has none.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

}  // namespace lumo2d::ui
