/*
 * Interpolates from angles recorded at the start towards those angles plus a fixed delta. The
 * create overload used decides between the 3D and the skew mode, and clone, reverse,
 * startWithTarget and update all branch on that choice. startWithTarget must run before update,
 * since it supplies the start angles.
 */
#include "engine/2d/RotateBy.h"

#include "engine/2d/Node.h"

namespace lumo2d {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->m_deltaAngleX = deltaAngleX;
    action->m_deltaAngleY = deltaAngleY;
    return autoreleased(action);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->m_deltaAngle3D = deltaAngle3D;
    action->m_is3D = true;
    return autoreleased(action);
}

// Only the duration and deltas are copied; the clone reads its own start angles when it is
// started.
RotateBy* RotateBy::clone() const {
    return m_is3D ? create(m_duration, m_deltaAngle3D) : create(m_duration, m_deltaAngleX, m_deltaAngleY);
}

RotateBy* RotateBy::reverse() const {
    if (m_is3D) {
        return create(m_duration, Vec3(-m_deltaAngle3D.x, -m_deltaAngle3D.y, -m_deltaAngle3D.z));
    }
    return create(m_duration, -m_deltaAngleX, -m_deltaAngleY);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (m_is3D) {
        m_startAngle3D = target->getRotation3D();
    } else {
        m_startAngleX = target->getRotationSkewX();
        m_startAngleY = target->getRotationSkewY();
    }
}

// Each call computes from the start angle instead of adding to the last one, so rounding errors do
// not build up.
void RotateBy::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    if (m_is3D) {
        m_target->setRotation3D(Vec3(m_startAngle3D.x + m_deltaAngle3D.x * t, m_startAngle3D.y + m_deltaAngle3D.y * t,
                                     m_startAngle3D.z + m_deltaAngle3D.z * t));
    } else if (m_startAngleX == m_startAngleY && m_deltaAngleX == m_deltaAngleY) {
        // From 30 degrees with a delta of 90, t = 0.5 gives 75. Both axes agree here, so one
        // rotation serves for both.
        m_target->setRotation(m_startAngleX + m_deltaAngleX * t);
    } else {
        m_target->setRotationSkewX(m_startAngleX + m_deltaAngleX * t);
        m_target->setRotationSkewY(m_startAngleY + m_deltaAngleY * t);
    }
}

}  // namespace lumo2d
