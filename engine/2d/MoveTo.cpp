/*
 * Reuses MoveBy's update by working out the distance to a fixed end point at each start.
 */
#include "engine/2d/MoveTo.h"

#include "engine/2d/Node.h"

namespace lumo2d {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->m_endPosition = position;
    return autoreleased(action);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    const Vec2& from = target->getPosition();
    // From (10, 20) to (110, 20) the delta is (100, 0); outside movement during the run shifts the
    // final position too.
    m_positionDelta = Vec2(m_endPosition.x - from.x, m_endPosition.y - from.y);
}

}  // namespace lumo2d
