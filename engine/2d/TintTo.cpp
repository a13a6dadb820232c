/*
 * Moves a node's colour from its value at the start to a fixed end colour, passing each channel's
 * two ends and t to fadedByte.
 */
#include "engine/2d/TintTo.h"

#include "engine/2d/FadeTo.h"
#include "engine/2d/Node.h"

namespace lumo2d {

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->m_to = Color3B(red, green, blue);
    return autoreleased(action);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // Read at start rather than in create, so the tint begins from whatever colour the node
        // has by then.
        m_from = target->getColor();
    }
}

void TintTo::update(float t) {
    if (m_target != nullptr) {
        m_target->setColor(
            Color3B(fadedByte(m_from.r, m_to.r, t), fadedByte(m_from.g, m_to.g, t), fadedByte(m_from.b, m_to.b, t)));
    }
}

}  // namespace lumo2d
