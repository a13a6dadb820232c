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

namespace plat::ui {

namespace {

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

// Taps the front overlay's preferred or cancel button; false when none shows or it has no such
// button.
bool answerOverlay(bool cancel) {
    const auto overlays = Overlay::visible();
    if (overlays.empty()) {
        return false;
    }
    const Overlay& front = overlays.back();
    const long index = cancel ? front.cancelButton : front.preferredButton;
    if (index < 0 || index >= static_cast<long>(front.buttons.size())) {
        return false;
    }
    const bool tapped = front.buttons[static_cast<size_t>(index)].tap();
    if (auto window = Application::shared().keyWindow()) {
        window->setNeedsRender();
    }
    return tapped;
}

}  // namespace

HostInput::HostInput(WindowSource window) : m_window(std::move(window)) {
    if (!m_window) {
        m_window = [] { return Application::shared().keyWindow(); };
    }
}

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

long HostInput::overlayPartAt(const Point& location, const Window& window) {
    const auto overlays = Overlay::visible();
    if (overlays.empty()) {
        return -1;
    }
    const auto layout = overlays.back().layout(Rect(0, 0, window.bounds().width(), window.bounds().height()));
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
    if (!window || !m_pressed.empty() || m_onOverlay) {
        return;
    }
    m_pointer = location;
    if (!Overlay::visible().empty()) {
        m_onOverlay = true;
        m_overlayPart = overlayPartAt(location, *window);
        m_pressedWindow = window;
        return;
    }
    m_twoFingers = shift;
    m_pressedWindow = window;
    m_pressed = window->touchRouter().touchesBegan(buttonFingers(location));
}

void HostInput::releaseOnOverlay(const Point& location) {
    m_onOverlay = false;
    auto window = std::move(m_pressedWindow);
    const long part = overlayPartAt(location, *window);
    if (part != m_overlayPart || part == -1) {
        return;
    }
    auto overlays = Overlay::visible();
    const Overlay& front = overlays.back();
    if (part >= 0) {
        front.buttons[static_cast<size_t>(part)].tap();
    } else {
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
    auto touches = std::move(m_pressed);
    m_pressed.clear();
    auto window = std::move(m_pressedWindow);
    window->touchRouter().touchesEnded(touches);
}

void HostInput::wheel(const Point& location, double dx, double dy, bool control) {
    if ((control ? dy == 0 : dx == 0 && dy == 0) || !Overlay::visible().empty()) {
        return;
    }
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
        m_gesture.spread *= std::pow(kPinchStep, dy);
    } else {
        m_gesture.offset.x += dx * kWheelStep;
        m_gesture.offset.y += dy * kWheelStep;
    }
    m_gesture.movesLeft = kGestureMoves;
}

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
    if (!Overlay::visible().empty()) {
        return answerOverlay(false);
    }
    return keyToFocus([](View& v) { v.insertReturn(); });
}

bool HostInput::escape() {
    if (!Overlay::visible().empty()) {
        return answerOverlay(true);
    }
    auto window = Application::shared().keyWindow();
    if (!window) {
        return false;
    }
    auto front = window->rootViewController();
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
