#pragma once
// Lines up the widgets with a linear rule in a row from the panel's left edge, in child-list
// order; each one's gravity picks top, bottom or centre. The top margin is taken off y whatever
// the gravity; the bottom margin is not used.

#include "engine/ui/LayoutManager.h"

namespace lumo2d::ui {

class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

}  // namespace lumo2d::ui
