#pragma once
// Places the widget children of a panel by their layout rules. A manager sets positions only,
// never sizes; children that are not widgets, or whose rule in use is not of the manager's kind,
// stay where they are. A panel makes a fresh manager for each pass.

#include "engine/base/Ref.h"

namespace lumo2d::ui {

class LayoutProtocol;

class LayoutManager : public Ref {
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

}  // namespace lumo2d::ui
