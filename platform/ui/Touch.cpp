/*
 * Keeps a touch's latest and previous places in window coordinates and converts them on request by
 * way of the view's root, which must therefore be the touch's window for the result to hold.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat::ui {

Touch::Touch(std::weak_ptr<Window> window, const Point& windowLocation, long tapCount, double timestamp)
    : m_window(std::move(window)),
      m_location(windowLocation),
      m_previous(windowLocation),
      m_tapCount(tapCount),
      m_timestamp(timestamp) {}

Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(m_previous, nullptr) : m_previous;
}

void Touch::update(TouchPhase phase, const Point& windowLocation, double timestamp) {
    // Saved before m_location is overwritten; a new touch starts with both equal.
    m_previous = m_location;
    m_location = windowLocation;
    m_phase = phase;
    m_timestamp = timestamp;
}

}  // namespace plat::ui
