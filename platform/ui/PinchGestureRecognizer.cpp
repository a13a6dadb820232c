/*
 * Measures the window distance between two touches and reports it as a ratio to a start distance,
 * which is taken when the second finger lands and rebased when the scale is set.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace plat::ui {

using State = GestureRecognizerState;

double PinchGestureRecognizer::distance() const {
    const Point& a = touches()[0]->windowLocation();
    const Point& b = touches()[1]->windowLocation();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::touchesBegan(const Touches&, const Event&) {
    if (numberOfTouches() > 2) {
        setState(isActive() ? State::Ended : State::Failed);
    } else if (numberOfTouches() == 2) {
        m_startDistance = distance();
    }
}

void PinchGestureRecognizer::touchesMoved(const Touches&, const Event&) {
    // A start distance of 0 cannot serve as divisor.
    if (numberOfTouches() != 2 || m_startDistance <= 0) {
        return;
    }
    m_scale = distance() / m_startDistance;
    if (isActive()) {
        // From 200 points apart, the fingers must change their distance by more than 2 to begin.
        setState(State::Changed);
    } else if (std::abs(m_scale - 1) > 0.01) {
        setState(State::Began);
    }
}

void PinchGestureRecognizer::touchesEnded(const Touches&, const Event&) {
    if (isActive()) {
        setState(State::Ended);
    } else if (numberOfTouches() <= 2) {
        setState(State::Failed);
    }
}

void PinchGestureRecognizer::setScale(double scale) {
    m_scale = scale;
    if (numberOfTouches() == 2) {
        // At 300 points apart, setting 1 makes 300 the start, so 330 then reads 1.1.
        m_startDistance = distance() / scale;
    }
}

void PinchGestureRecognizer::reset() {
    m_scale = 1;
    m_startDistance = 0;
}

}  // namespace plat::ui
