#include "engine/studio/armature/DisplayManager.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/Node.h"
#include "engine/studio/armature/DecorativeDisplay.h"

namespace lumostudio {

DisplayManager* DisplayManager::create(Bone* bone) {
    return lumo2d::autoreleasedIfInit(new DisplayManager(), [bone](DisplayManager* m) { return m->init(bone); });
}

bool DisplayManager::init(Bone* bone) {
    m_bone = bone;
    return true;
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    m_forceChangeDisplay = force;
    m_displayIndex = index;
}

lumo2d::Node* DisplayManager::getDisplayRenderNode() const {
    return m_currentDecoDisplay != nullptr ? m_currentDecoDisplay->getDisplay() : nullptr;
}

lumo2d::Rect DisplayManager::getBoundingBox() const {
    lumo2d::Node* node = getDisplayRenderNode();
    return node != nullptr ? node->getBoundingBox() : lumo2d::Rect::ZERO;
}

}  // namespace lumostudio
