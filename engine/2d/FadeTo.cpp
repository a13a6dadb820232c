/*
 * Reads the node's opacity when the action starts and sets an interpolated value on each update.
 */
#include "engine/2d/FadeTo.h"

#include "engine/2d/Node.h"

namespace lumo2d {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->m_toOpacity = opacity;
    return autoreleased(action);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        m_fromOpacity = target->getOpacity();
    }
}

void FadeTo::update(float t) {
    if (m_target != nullptr) {
        // Going from 200 to 55, t = 0.5 gives 127.5, which is set as 127.
        m_target->setOpacity(fadedByte(m_fromOpacity, m_toOpacity, t));
    }
}

}  // namespace lumo2d
