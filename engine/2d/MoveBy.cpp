/*
 * Moves a node along a straight offset, setting start plus delta times t on each update and
 * folding any outside movement into the start.
 */
#include "engine/2d/MoveBy.h"

#include "engine/2d/Node.h"

namespace lumo2d {

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->m_positionDelta = deltaPosition;
    return autoreleased(action);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    m_previousPosition = m_startPosition;
}

void MoveBy::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    const Vec2& current = m_target->getPosition();
    // Movement since the last update shifts the start. With delta 100, the node is at 50 when t is
    // 0.5; if it is then set to 70, the start becomes 20 and t = 0.6 gives 80.
    m_startPosition.x += current.x - m_previousPosition.x;
    m_startPosition.y += current.y - m_previousPosition.y;
    const Vec2 position(m_startPosition.x + m_positionDelta.x * t, m_startPosition.y + m_positionDelta.y * t);
    m_target->setPosition(position);
    m_previousPosition = position;
}

}  // namespace lumo2d
