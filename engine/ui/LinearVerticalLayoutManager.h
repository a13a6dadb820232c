#pragma once
// Stacks the widgets with a linear rule in a column from the panel's top edge down, in child-list
// order; each one's gravity picks its side (or the centre) and its margins space it from its
// neighbours.

#include "engine/ui/LayoutManager.h"

namespace lumo2d::ui {

class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

}  // namespace lumo2d::ui
