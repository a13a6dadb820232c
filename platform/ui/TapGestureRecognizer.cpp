/*
 * Counts the fingers that come down in a sequence and checks that count and the tap count when the
 * remaining ones lift; too many fingers or too much movement fails the recognizer.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace plat::ui {

void TapGestureRecognizer::touchesBegan(const Touches& touches, const Event&) {
    if (m_seen == 0) {
        m_start = touches.front()->windowLocation();
    }
    m_seen += touches.size();
    if (static_cast<long>(m_seen) > m_touchesRequired) {
        setState(GestureRecognizerState::Failed);
    }
}

void TapGestureRecognizer::touchesMoved(const Touches& touches, const Event&) {
    const Point& p = touches.front()->windowLocation();
    // Straight-line distance: 6 across and 8 down is exactly 10 and still passes.
    if (std::hypot(p.x - m_start.x, p.y - m_start.y) > kAllowableMovement) {
        setState(GestureRecognizerState::Failed);
    }
}

void TapGestureRecognizer::touchesEnded(const Touches& touches, const Event&) {
    if (touches.size() < numberOfTouches()) {
        return;  // others still down
    }
    // With two taps required, tapCount 1 leaves the state alone, while 2 and 4 recognize.
    if (static_cast<long>(m_seen) == m_touchesRequired && touches.front()->tapCount() % m_taps == 0) {
        setState(GestureRecognizerState::Ended);
    }
}

void TapGestureRecognizer::reset() {
    m_seen = 0;
}

}  // namespace plat::ui
