#pragma once
// The window host's mouse and keyboard, as touches and typing. Points are in window points.
//
// The left button is one finger: down, moves while held, up. A double click is a double tap and a
// held press a long press, as the touch router and recognizers make of them. Shift with the button
// puts two fingers down, kTwoFingerGap apart about the pointer. A wheel notch drags one finger
// kWheelStep points, lifted while still moving (a fling); with control it pinches two fingers about
// the pointer by kPinchStep per notch (apart for notches away from the user). These gestures take
// kGestureMoves moves at 60 Hz on the main run loop; notches during one extend it. Where an overlay
// (an alert or a sheet) stands, the button works the front one there instead: a click on one of its
// buttons taps it, on one of its text fields focuses the field, elsewhere does nothing; the wheel
// does nothing there. Text, backspace, return and the editing keys go to the first responder; a key
// redraws the window, since the focused field may be an overlay's. Escape asks the screen in front
// to go back (accessibilityPerformEscape, up its parents). While an overlay that takes keys shows
// (Overlay::takesKeys), Return taps its preferred button and Escape its cancel button, and neither
// reaches what lies under it.

#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Timer;
}

namespace plat::ui {

class Overlay;
class Window;

class HostInput {
public:
    static constexpr double kTwoFingerGap = 20;
    static constexpr double kWheelStep = 40;
    static constexpr double kPinchStep = 1.25;
    static constexpr double kPinchSpread = 100;  // the fingers' distance when a pinch starts
    static constexpr int kGestureMoves = 6;
    static constexpr double kMoveInterval = 1.0 / 60;

    // Where touches go: by default the application's key window.
    using WindowSource = std::function<std::shared_ptr<Window>()>;
    explicit HostInput(WindowSource window = {});
    ~HostInput();
    HostInput(const HostInput&) = delete;
    HostInput& operator=(const HostInput&) = delete;

    void buttonPressed(const Point& location, bool shift);
    void pointerMoved(const Point& location);
    void buttonReleased();
    void wheel(const Point& location, double dx, double dy, bool control);

    // Keys, one per code point, to the first responder; each answers whether something had the
    // focus.
    static bool text(const std::string& utf8);
    static bool backspace();
    // While an overlay shows: answers whether a button was tapped.
    static bool returnKey();
    // Answers whether a screen went back, or an overlay's cancel button was tapped.
    static bool escape();
    static bool editKey(View::EditKey key);

private:
    struct Gesture {
        bool pinch = false;
        Point start;                   // the pointer where it began
        Point offset;                  // drag: where the finger ends, from the start
        double spread = kPinchSpread;  // pinch: the fingers' distance at the end
        double lastSpread = kPinchSpread;
        Point lastOffset;
        int movesLeft = 0;
        Touches touches;
    };

    // The front overlay standing where the point is (an index into them), or -1.
    static long overlayAt(const std::vector<Overlay>& overlays, const Point& location, const Window& window);
    // The overlay's part under the point: a button (index), a field (-2 - index), or -1.
    static long overlayPartAt(const Overlay& overlay, const Point& location, const Window& window);
    void releaseOnOverlay(const Point& location);
    std::vector<Point> buttonFingers(const Point& location) const;
    std::vector<Point> gestureFingers(const Point& offset, double spread) const;
    void step();
    void endGesture();

    WindowSource m_window;
    std::shared_ptr<Window> m_pressedWindow;
    Touches m_pressed;
    bool m_twoFingers = false;
    Point m_pointer;           // where the button is
    bool m_onOverlay = false;  // the button went down where an overlay stands
    long m_overlay = -1;       // which
    long m_overlayPart = -1;   // where it went down
    Gesture m_gesture;
    std::shared_ptr<Window> m_gestureWindow;
    std::shared_ptr<plat::Timer> m_timer;
};

}  // namespace plat::ui
