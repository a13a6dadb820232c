/*
 * Recognises a press with one delayed check: when the required number of touches is down, a block
 * is scheduled on the main queue, and it begins the gesture if that is still possible.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/core/DispatchQueue.h"

#include <cmath>

namespace plat::ui {

using State = GestureRecognizerState;

void LongPressGestureRecognizer::touchesBegan(const Touches& touches, const Event&) {
    if (static_cast<long>(numberOfTouches()) > m_touchesRequired) {
        setState(State::Failed);
        return;
    }
    if (static_cast<long>(numberOfTouches()) != m_touchesRequired) {
        return;
    }
    m_start = touches.front()->windowLocation();
    DispatchQueue::main().after(m_duration, [weak = weak_from_this(), generation = m_generation] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        // A block from an earlier press may still arrive; if reset() has run since, the
        // generations differ and it does nothing.
        if (self && self->m_generation == generation && self->state() == State::Possible &&
            self->numberOfTouches() > 0) {
            self->setState(State::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const Touches& touches, const Event&) {
    if (isActive()) {
        setState(State::Changed);
        return;
    }
    const Point& p = touches.front()->windowLocation();
    // A move of 6 by 8 points is a distance of 10, which the default limit still allows; 6 by 9
    // fails.
    if (std::hypot(p.x - m_start.x, p.y - m_start.y) > m_allowableMovement) {
        setState(State::Failed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches&, const Event&) {
    setState(isActive() ? State::Ended : State::Failed);
}

void LongPressGestureRecognizer::reset() {
    ++m_generation;
}

}  // namespace plat::ui
