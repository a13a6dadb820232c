#pragma once
// A window's touch delivery. Each new touch goes to the view hit testing finds; the gesture
// recognizers of that view and its ancestors that agree to receive it track it too, and get every
// phase before the views do. A touch that comes down within kMultiTapInterval seconds and
// kMultiTapDistance points of the last lifted one counts one tap more.

#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <memory>
#include <vector>

namespace plat::ui {

class GestureRecognizer;
class Window;

class TouchRouter {
public:
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr double kMultiTapDistance = 20;

    explicit TouchRouter(Window& window) : m_window(window) {}

    // Locations in window coordinates, one per finger.
    Touches touchesBegan(const std::vector<Point>& locations);
    void touchesMoved(const Touches& touches, const std::vector<Point>& locations);
    void touchesEnded(const Touches& touches);
    void touchesCancelled(const Touches& touches);

    // A recognizer asks before it begins; then the others of the sequence give way.
    bool mayBegin(GestureRecognizer& recognizer) const;
    void didBegin(GestureRecognizer& recognizer);

private:
    struct Tracked {
        std::shared_ptr<Touch> touch;
        bool viewCancelled = false;
    };

    void deliver(const Touches& touches, TouchPhase phase);
    Event event() const;
    Tracked* find(const std::shared_ptr<Touch>& touch);

    Window& m_window;
    std::vector<Tracked> m_live;
    std::vector<std::shared_ptr<GestureRecognizer>> m_arena;  // recognizers of the current sequence
    // Which recognizer takes which new touch, during the delivery of Began.
    std::vector<std::pair<std::shared_ptr<GestureRecognizer>, std::shared_ptr<Touch>>> m_pendingTouches;
    Point m_lastTapLocation;
    long m_lastTapCount = 0;
    double m_lastTapTime = -1e9;
};

}  // namespace plat::ui
