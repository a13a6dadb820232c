/*
 * Interpolates the three scales linearly from the values found at the start to the end values.
 */
#include "engine/2d/ScaleTo.h"

#include "engine/2d/Node.h"

namespace lumo2d {

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->m_endScaleX = scaleX;
    action->m_endScaleY = scaleY;
    action->m_endScaleZ = 1.0f;
    return autoreleased(action);
}

// Deltas are taken here and not in create, because the node's scale may change before the action
// starts. From 2 to 0.5 the delta is -1.5, so t = 0.5 gives 1.25.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startScaleX = target->getScaleX();
    m_startScaleY = target->getScaleY();
    m_startScaleZ = target->getScaleZ();
    m_deltaX = m_endScaleX - m_startScaleX;
    m_deltaY = m_endScaleY - m_startScaleY;
    m_deltaZ = m_endScaleZ - m_startScaleZ;
}

void ScaleTo::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    m_target->setScaleX(m_startScaleX + m_deltaX * t);
    m_target->setScaleY(m_startScaleY + m_deltaY * t);
    m_target->setScaleZ(m_startScaleZ + m_deltaZ * t);
}

}  // namespace lumo2d
