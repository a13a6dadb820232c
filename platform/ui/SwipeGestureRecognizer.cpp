/*
 * Compares where the finger landed with where it lifted; the path and time between play no part.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace plat::ui {

void SwipeGestureRecognizer::touchesBegan(const Touches& touches, const Event&) {
    if (numberOfTouches() > 1) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    m_start = touches.front()->windowLocation();
}

void SwipeGestureRecognizer::touchesEnded(const Touches& touches, const Event&) {
    double dx = touches.front()->windowLocation().x - m_start.x;
    double dy = touches.front()->windowLocation().y - m_start.y;
    unsigned direction = 0;
    // The main axis must be at least twice the other: 60 across and 25 down is a right swipe, 60
    // and 40 is none.
    if (std::abs(dx) >= kMinimumDistance && std::abs(dx) >= 2 * std::abs(dy)) {
        direction = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    } else if (std::abs(dy) >= kMinimumDistance && std::abs(dy) >= 2 * std::abs(dx)) {
        direction = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    }
    // m_direction may combine several flags; a direction of 0 matches none and fails.
    setState(direction & m_direction ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
}

}  // namespace plat::ui
