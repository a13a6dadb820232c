/*
 * Maps the time fraction through the four control values and hands the result to the inner action;
 * clones get the same values.
 */
#include "engine/2d/EaseBezierAction.h"

#include "engine/base/Easing.h"

namespace lumo2d {

void EaseBezierAction::setBezierParameters(float p0, float p1, float p2, float p3) {
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    auto* copy = create(m_inner->clone());
    copy->setBezierParameters(m_p0, m_p1, m_p2, m_p3);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    auto* reversed = create(m_inner->reverse());
    if (reversed != nullptr) {
        // Swapping the order mirrors the curve in time: at t it gives what the original gives at 1
        // - t.
        reversed->setBezierParameters(m_p3, m_p2, m_p1, m_p0);
    }
    return reversed;
}

void EaseBezierAction::update(float t) {
    m_inner->update(easing::bezierAt(m_p0, m_p1, m_p2, m_p3, t));
}

}  // namespace lumo2d
