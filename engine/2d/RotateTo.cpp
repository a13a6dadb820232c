/*
 * Fixes the start angle and the signed turn for each axis when the action starts, then
 * interpolates linearly between them in update.
 */
#include "engine/2d/RotateTo.h"

#include "engine/2d/Node.h"

#include <cmath>

namespace lumo2d {

namespace {

// fmod keeps the sign of the current angle, so 370 becomes 10 and -370 becomes -10. From 350 to 10
// the raw difference of -340 becomes 20, and the node ends at 370, which looks the same as 10. A
// difference of exactly 180 either way is left alone.
void shortestTurn(float current, float destination, float* start, float* difference) {
    *start = std::fmod(current, current > 0 ? 360.0f : -360.0f);
    *difference = destination - *start;
    if (*difference > 180) {
        *difference -= 360;
    }
    if (*difference < -180) {
        *difference += 360;
    }
}

}  // namespace

RotateTo* RotateTo::create(float duration, float angle) {
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->m_dstAngleX = angle;
    action->m_dstAngleY = angle;
    return autoreleased(action);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shortestTurn(target->getRotationSkewX(), m_dstAngleX, &m_startAngleX, &m_diffAngleX);
    shortestTurn(target->getRotationSkewY(), m_dstAngleY, &m_startAngleY, &m_diffAngleY);
}

void RotateTo::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    if (m_startAngleX == m_startAngleY && m_diffAngleX == m_diffAngleY) {
        m_target->setRotation(m_startAngleX + m_diffAngleX * t);
    } else {
        m_target->setRotationSkewX(m_startAngleX + m_diffAngleX * t);
        m_target->setRotationSkewY(m_startAngleY + m_diffAngleY * t);
    }
}

}  // namespace lumo2d
