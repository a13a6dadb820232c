/*
 * Turns finger movement into a pan by keeping a start point, a last point and a velocity, all in
 * window coordinates. Moves update the last point and the velocity before any state change, so
 * whoever reacts to the state reads current values. Translation is the last point minus the start,
 * converted to a view when it is asked for.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/core/Clock.h"
#include "platform/ui/View.h"

#include <cmath>

namespace plat::ui {

using State = GestureRecognizerState;

void PanGestureRecognizer::touchesBegan(const Touches&, const Event& event) {
    if (static_cast<long>(numberOfTouches()) > m_maximumTouches) {
        setState(isActive() ? State::Ended : State::Failed);
        return;
    }
    m_start = m_last = locationInView(nullptr);
    m_lastTime = event.timestamp;
}

void PanGestureRecognizer::touchesMoved(const Touches&, const Event& event) {
    Point now = locationInView(nullptr);
    double dt = event.timestamp - m_lastTime;
    // Events sharing a timestamp keep the earlier velocity, which avoids dividing by zero.
    if (dt > 0) {
        m_velocity = {(now.x - m_last.x) / dt, (now.y - m_last.y) / dt};
    }
    m_last = now;
    m_lastTime = event.timestamp;
    if (isActive()) {
        setState(State::Changed);
    } else if (static_cast<long>(numberOfTouches()) >= m_minimumTouches &&
               std::hypot(now.x - m_start.x, now.y - m_start.y) >= kHysteresis) {
        bool may = !m_mayBegin || m_mayBegin({now.x - m_start.x, now.y - m_start.y});
        setState(may ? State::Began : State::Failed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    // While other fingers stay down the pan goes on.
    if (touches.size() < numberOfTouches()) {
        return;
    }
    if (event.timestamp - m_lastTime >= kStillTime) {
        m_velocity = {};
    }
    setState(isActive() ? State::Ended : State::Failed);
}

void PanGestureRecognizer::reset() {
    m_velocity = {};
}

Point PanGestureRecognizer::scaleToView(const Point& vector, const View* view) const {
    if (!view) {
        return vector;
    }
    // Converting both the origin and the vector's tip cancels the view's offset: for an unscaled
    // view at (100, 50), (10, 0) gives (-90, -50) minus (-100, -50), again (10, 0).
    Point a = view->convertPointFromView({0, 0}, nullptr);
    Point b = view->convertPointFromView(vector, nullptr);
    return {b.x - a.x, b.y - a.y};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return scaleToView({m_last.x - m_start.x, m_last.y - m_start.y}, view);
}

void PanGestureRecognizer::setTranslation(const Point& translation, const View* view) {
    Point inWindow = scaleToView(translation, nullptr);
    if (view) {
        Point a = view->convertPointToView({0, 0}, nullptr);
        Point b = view->convertPointToView(translation, nullptr);
        inWindow = {b.x - a.x, b.y - a.y};
    }
    // Moving the start makes later travel add to the given value: with the last x at 150, setting
    // 0 puts the start at 150, and a move to 160 then reads 10.
    m_start = {m_last.x - inWindow.x, m_last.y - inWindow.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    return scaleToView(m_velocity, view);
}

}  // namespace plat::ui
