/*
 * A single walk carries a top boundary down the column: a child hangs from it, then the boundary
 * drops below that child.
 */
#include "engine/ui/LinearVerticalLayoutManager.h"

#include "engine/ui/LinearLayoutChildren.h"

namespace lumo2d::ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    auto* manager = new LinearVerticalLayoutManager();
    manager->autorelease();
    return manager;
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    float topBoundary = layoutSize.height;
    forEachLinearChild(layout, [&](Widget* child, LinearLayoutParameter* parameter) {
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        // Boundary 200, child height 50, anchor y 0.5: 200 - 25 = 175, so the child's top edge
        // meets the boundary before the margin lowers it.
        const float finalPosY = topBoundary - (1.0f - ap.y) * cs.height;
        float finalPosX = 0;
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::RIGHT:
                finalPosX = layoutSize.width - (1.0f - ap.x) * cs.width;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
                finalPosX = layoutSize.width * 0.5f - cs.width * (0.5f - ap.x);
                break;
            default:
                finalPosX = ap.x * cs.width;
                break;
        }
        const Margin& mg = parameter->getMargin();
        child->setPosition(Vec2(finalPosX + mg.left, finalPosY - mg.top));
        // Read after setPosition, so the top margin is already in it and only the bottom margin is
        // taken off.
        topBoundary = child->getBottomBoundary() - mg.bottom;
    });
}

}  // namespace lumo2d::ui
