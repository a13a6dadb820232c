/*
 * Records a finger's points in view coordinates and converts them through the director only when
 * asked.
 */
#include "engine/base/Touch.h"

#include "engine/base/Director.h"

namespace lumo2d {

void Touch::setTouchInfo(int id, float x, float y) {
    m_id = id;
    // Must run before m_point is overwritten; the first call saves the point's initial value.
    m_prevPoint = m_point;
    m_point = Vec2(x, y);
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(m_point);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(m_prevPoint);
}

Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(m_startPoint);
}

}  // namespace lumo2d
