#pragma once
// One finger on the screen during one touch sequence. Its location is kept in window coordinates
// and converted on request; its view is the one hit testing found when it came down.

#include "platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace plat::ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    Touch(std::weak_ptr<Window> window, const Point& windowLocation, long tapCount, double timestamp);

    TouchPhase phase() const { return m_phase; }
    long tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    // In the view's coordinates; a null view means the window's.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    // Moves the touch (window coordinates) at a time stamp; the router calls these.
    void update(TouchPhase phase, const Point& windowLocation, double timestamp);
    void setView(const std::shared_ptr<View>& view) { m_view = view; }
    const Point& windowLocation() const { return m_location; }

private:
    std::weak_ptr<Window> m_window;
    std::weak_ptr<View> m_view;
    Point m_location;
    Point m_previous;
    TouchPhase m_phase = TouchPhase::Began;
    long m_tapCount;
    double m_timestamp;
};

using Touches = std::vector<std::shared_ptr<Touch>>;

// The touches of one delivery: every touch of the sequence that is down, at one time stamp.
struct Event {
    Touches allTouches;
    double timestamp = 0;
};

}  // namespace plat::ui
