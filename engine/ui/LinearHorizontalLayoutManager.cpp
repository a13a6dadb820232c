/*
 * A single walk carries a left boundary along the row: a child is set against it, then the
 * boundary moves past that child.
 */
#include "engine/ui/LinearHorizontalLayoutManager.h"

#include "engine/ui/LinearLayoutChildren.h"

namespace lumo2d::ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    auto* manager = new LinearHorizontalLayoutManager();
    manager->autorelease();
    return manager;
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    float leftBoundary = 0;
    forEachLinearChild(layout, [&](Widget* child, LinearLayoutParameter* parameter) {
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        const float finalPosX = leftBoundary + ap.x * cs.width;
        float finalPosY = 0;
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::BOTTOM:
                finalPosY = ap.y * cs.height;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
                // Layout height 100, child height 20, anchor y 0.25: 50 - 5 = 45, so the child
                // spans 40 to 60 before the margin.
                finalPosY = layoutSize.height * 0.5f - cs.height * (0.5f - ap.y);
                break;
            default:
                finalPosY = layoutSize.height - (1.0f - ap.y) * cs.height;
                break;
        }
        const Margin& mg = parameter->getMargin();
        child->setPosition(Vec2(finalPosX + mg.left, finalPosY - mg.top));
        // Read after setPosition, so the left margin is already in it and only the right margin is
        // added.
        leftBoundary = child->getRightBoundary() + mg.right;
    });
}

}  // namespace lumo2d::ui
