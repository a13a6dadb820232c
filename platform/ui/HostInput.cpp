/*
 * Turns the mouse button, the wheel and keys into touches for a window's touch router and calls on
 * the first responder. A button press is either held on an overlay, as indices settled on release,
 * or as touches in m_pressed until buttonReleased ends them. Wheel notches only set a target; a
 * repeating timer calls step, which walks the gesture's fingers there and lifts them. Press and
 * gesture each keep the window that got their touchesBegan, so their later moves and ends go to
 * that window whatever the window source answers by then.
 */
#include "platform/ui/HostInput.h"

#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextRange.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <optional>
#include <utility>

namespace plat::ui {

namespace {

// Answers whether a view had the focus, not whether the key changed anything. The focus is read
// before the key runs, so a key that makes the view give it up still answers true.
template <class Key>
bool keyToFocus(Key&& key) {
    auto focus = View::currentFirstResponder();
    if (focus) {
        key(*focus);
        if (auto window = Application::shared().keyWindow()) {
            window->setNeedsRender();
        }
    }
    return focus != nullptr;
}

// The front overlay that takes the keys, if any shows.
std::optional<Overlay> keysOverlay() {
    auto overlays = Overlay::visible();
    for (auto overlay = overlays.rbegin(); overlay != overlays.rend(); ++overlay) {
        if (overlay->takesKeys()) {
            return std::move(*overlay);
        }
    }
    return std::nullopt;
}

// Taps the overlay's preferred or cancel button; false when it has no such button.
bool answerOverlay(const Overlay& front, bool cancel) {
    const long index = cancel ? front.cancelButton : front.preferredButton;
    // An index outside the buttons, such as -1, stands for no button.
    if (index < 0 || index >= static_cast<long>(front.buttons.size())) {
        return false;
    }
    const bool tapped = front.buttons[static_cast<size_t>(index)].tap();
    if (auto window = Application::shared().keyWindow()) {
        window->setNeedsRender();
    }
    return tapped;
}

// The origin is 0, 0 whatever the origin of the window's bounds.
Rect areaOf(const Window& window) {
    return Rect(0, 0, window.bounds().width(), window.bounds().height());
}

}  // namespace

// An empty source is replaced here, so the other methods call m_window without checking it.
HostInput::HostInput(WindowSource window) : m_window(std::move(window)) {
    if (!m_window) {
        m_window = [] { return Application::shared().keyWindow(); };
    }
}

// A wheel gesture is ended, but a held button is cancelled, so that going away does not pass for a
// click. Ending the gesture also stops the timer, whose callback holds a bare this.
HostInput::~HostInput() {
    endGesture();
    if (!m_pressed.empty() && m_pressedWindow) {
        m_pressedWindow->touchRouter().touchesCancelled(m_pressed);
    }
}

std::vector<Point> HostInput::buttonFingers(const Point& location) const {
    if (!m_twoFingers) {
        return {location};
    }
    return {{location.x - kTwoFingerGap / 2, location.y}, {location.x + kTwoFingerGap / 2, location.y}};
}

std::vector<Point> HostInput::gestureFingers(const Point& offset, double spread) const {
    const Point at{m_gesture.start.x + offset.x, m_gesture.start.y + offset.y};
    if (!m_gesture.pinch) {
        return {at};
    }
    return {{at.x - spread / 2, at.y}, {at.x + spread / 2, at.y}};
}

// Searched from the back of the list, so where overlays overlap the later one wins.
long HostInput::overlayAt(const std::vector<Overlay>& overlays, const Point& location, const Window& window) {
    for (long i = static_cast<long>(overlays.size()) - 1; i >= 0; --i) {
        if (overlays[static_cast<size_t>(i)].areaIn(areaOf(window)).contains(location)) {
            return i;
        }
    }
    return -1;
}

// One number tells buttons and fields apart: button 1 is 1, field 0 is -2, field 1 is -3. Buttons
// are tried first.
long HostInput::overlayPartAt(const Overlay& overlay, const Point& location, const Window& window) {
    const auto layout = overlay.layout(areaOf(window));
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        if (layout.buttons[i].contains(location)) {
            return static_cast<long>(i);
        }
    }
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        if (layout.fields[i].contains(location)) {
            return -2 - static_cast<long>(i);
        }
    }
    return -1;
}

void HostInput::buttonPressed(const Point& location, bool shift) {
    auto window = m_window();
    // One press at a time: a second is ignored until the first is released.
    if (!window || !m_pressed.empty() || m_onOverlay) {
        return;
    }
    // buttonReleased gets no location, so the last one seen is kept for it.
    m_pointer = location;
    const auto overlays = Overlay::visible();
    if (const long overlay = overlayAt(overlays, location, *window); overlay >= 0) {
        m_onOverlay = true;
        m_overlay = overlay;
        m_overlayPart = overlayPartAt(overlays[static_cast<size_t>(overlay)], location, *window);
        m_pressedWindow = window;
        return;
    }
    // Set before buttonFingers is called and left alone until the next press, so each move gives
    // as many points as the press did, even if shift is let go meanwhile.
    m_twoFingers = shift;
    m_pressedWindow = window;
    m_pressed = window->touchRouter().touchesBegan(buttonFingers(location));
}

// Acts only when the release falls on the same overlay and the same part as the press. The press
// is cleared first, so whatever a tap sets off finds no button held.
void HostInput::releaseOnOverlay(const Point& location) {
    m_onOverlay = false;
    auto window = std::move(m_pressedWindow);
    const auto overlays = Overlay::visible();
    const long overlay = overlayAt(overlays, location, *window);
    if (overlay != m_overlay || overlay < 0) {
        return;
    }
    const Overlay& front = overlays[static_cast<size_t>(overlay)];
    const long part = overlayPartAt(front, location, *window);
    if (part != m_overlayPart || part == -1) {
        return;
    }
    if (part >= 0) {
        front.buttons[static_cast<size_t>(part)].tap();
    } else {
        // Undoes the coding of overlayPartAt: part -3 gives field 1.
        front.fields[static_cast<size_t>(-2 - part)]->becomeFirstResponder();
        window->setNeedsRender();
    }
}

void HostInput::pointerMoved(const Point& location) {
    m_pointer = location;
    if (!m_pressed.empty()) {
        m_pressedWindow->touchRouter().touchesMoved(m_pressed, buttonFingers(location));
    }
}

void HostInput::buttonReleased() {
    if (m_onOverlay) {
        releaseOnOverlay(m_pointer);
        return;
    }
    if (m_pressed.empty()) {
        return;
    }
    // Emptied before touchesEnded, so code run by the router sees no press. The clear is needed
    // because a move alone does not promise an empty container.
    auto touches = std::move(m_pressed);
    m_pressed.clear();
    auto window = std::move(m_pressedWindow);
    window->touchRouter().touchesEnded(touches);
}

void HostInput::wheel(const Point& location, double dx, double dy, bool control) {
    // With control only dy counts, so a purely sideways notch is dropped.
    if (control ? dy == 0 : dx == 0 && dy == 0) {
        return;
    }
    if (auto window = m_window(); window && overlayAt(Overlay::visible(), location, *window) >= 0) {
        return;
    }
    // A drag has one finger and a pinch two, so they cannot share touches: the old ones are lifted
    // and a new gesture begins.
    if (!m_gesture.touches.empty() && m_gesture.pinch != control) {
        endGesture();
    }
    if (m_gesture.touches.empty()) {
        auto window = m_window();
        if (!window) {
            return;
        }
        m_gesture = Gesture{};
        m_gesture.pinch = control;
        m_gesture.start = location;
        m_gestureWindow = window;
        m_gesture.touches = window->touchRouter().touchesBegan(gestureFingers({}, kPinchSpread));
        m_timer = Timer::scheduledTimer(kMoveInterval, true, [this](Timer&) { step(); });
    }
    if (control) {
        // Notches multiply: two from 100 make 156.25, one the other way makes 80.
        m_gesture.spread *= std::pow(kPinchStep, dy);
    } else {
        m_gesture.offset.x += dx * kWheelStep;
        m_gesture.offset.y += dy * kWheelStep;
    }
    // Each notch starts the count again, so the fingers arrive a full set of moves after the last
    // one.
    m_gesture.movesLeft = kGestureMoves;
}

// Each move covers the distance left divided by the moves left, which gives even steps and ends on
// the target. One notch of 40 points goes in six moves of about 6.7; if another comes after three,
// at 20, the 60 left to 80 go in six moves of 10.
void HostInput::step() {
    Gesture& g = m_gesture;
    if (g.touches.empty() || g.movesLeft <= 0) {
        endGesture();
        return;
    }
    g.lastOffset.x += (g.offset.x - g.lastOffset.x) / g.movesLeft;
    g.lastOffset.y += (g.offset.y - g.lastOffset.y) / g.movesLeft;
    g.lastSpread += (g.spread - g.lastSpread) / g.movesLeft;
    --g.movesLeft;
    m_gestureWindow->touchRouter().touchesMoved(g.touches, gestureFingers(g.lastOffset, g.lastSpread));
    if (g.movesLeft == 0) {
        endGesture();  // lifted while moving
    }
}

// The timer stops first, then the touches are taken out before the router hears of their end, so a
// wheel call made from there starts a fresh gesture. With no gesture running nothing is sent.
void HostInput::endGesture() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    auto touches = std::move(m_gesture.touches);
    m_gesture.touches.clear();
    auto window = std::move(m_gestureWindow);
    if (!touches.empty() && window) {
        window->touchRouter().touchesEnded(touches);
    }
}

// The whole text goes to the view focused at the start, even if one of its characters moves the
// focus.
bool HostInput::text(const std::string& utf8) {
    return keyToFocus([&](View& v) {
        for (const auto& key : codePoints(utf8)) {
            v.insertText(key);
        }
    });
}

bool HostInput::backspace() {
    return keyToFocus([](View& v) { v.deleteBackward(); });
}

bool HostInput::returnKey() {
    // Such an overlay ends the matter even without a preferred button: the answer is then false
    // and the focus gets nothing.
    if (const auto front = keysOverlay()) {
        return answerOverlay(*front, false);
    }
    return keyToFocus([](View& v) { v.insertReturn(); });
}

bool HostInput::escape() {
    if (const auto front = keysOverlay()) {
        return answerOverlay(*front, true);
    }
    auto window = Application::shared().keyWindow();
    if (!window) {
        return false;
    }
    auto front = window->rootViewController();
    // Follows the presented screens to the last one, then steps into a navigation controller's top
    // screen, so the innermost screen is asked before its parents.
    while (front && front->presentedViewController()) {
        front = front->presentedViewController();
    }
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(front)) {
        if (auto top = navigation->topViewController()) {
            front = top;
        }
    }
    for (auto controller = front; controller; controller = controller->parentViewController()) {
        if (controller->accessibilityPerformEscape()) {
            window->setNeedsRender();
            return true;
        }
    }
    return false;
}

bool HostInput::editKey(View::EditKey key) {
    return keyToFocus([key](View& v) { v.editKey(key); });
}

}  // namespace plat::ui
