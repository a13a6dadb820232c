/*
 * Turns frame times into progress: startWithTarget rewinds the clock, and each step divides
 * elapsed time by duration and passes the clamped result to update.
 */
#include "engine/2d/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace lumo2d {

bool ActionInterval::initWithDuration(float duration) {
    m_duration = duration == 0 ? FLT_EPSILON : duration;
    m_elapsed = 0;
    m_firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_firstTick = true;
}

void ActionInterval::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // With a duration of 2, five steps of 0.5 after a start give 0, 0.25, 0.5, 0.75 and 1.
    float t = m_elapsed / std::max(m_duration, FLT_EPSILON);
    if (!(t < 1)) {
        t = 1;  // also when t is not a number
    } else if (t <= 0) {
        t = 0;
    }
    update(t);
}

}  // namespace lumo2d
