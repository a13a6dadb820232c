/*
 * Runs the state machine the gesture recognizers share. receiveTouches() keeps the list of touches
 * that are down and passes each phase to the subclass's hooks, which move the state through
 * setState(). Leaving Possible there needs the consent of the delegate and of the window's touch
 * router, and the actions run from there too. A finished recognizer gets no more hooks until
 * sequenceEnded() makes it Possible again.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/TouchRouter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace plat::ui {

using State = GestureRecognizerState;

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) {
        m_actions.push_back(std::move(action));
    }
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action) {
    m_actions.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Disabling in the middle of a gesture still tells the actions, through Cancelled.
    if (!enabled && isActive()) {
        setState(State::Cancelled);
    }
}

Point GestureRecognizer::locationInView(const View* view) const {
    Point location = m_lastLocation;
    if (!m_touches.empty()) {
        location = {};
        for (const auto& touch : m_touches) {
            // Each touch adds its share of the mean: x positions 100 and 200 give 50 + 100 = 150.
            location.x += touch->windowLocation().x / m_touches.size();
            location.y += touch->windowLocation().y / m_touches.size();
        }
    }
    return view ? view->convertPointFromView(location, nullptr) : location;
}

bool GestureRecognizer::isActive() const {
    return m_state == State::Began || m_state == State::Changed;
}

bool GestureRecognizer::isFinished() const {
    return m_state == State::Ended || m_state == State::Cancelled || m_state == State::Failed;
}

void GestureRecognizer::receiveTouches(const Touches& touches, TouchPhase phase, const Event& event) {
    // New touches are added before the hook and lifted ones removed after it, so in both cases the
    // hook finds them in touches().
    if (phase == TouchPhase::Began) {
        m_touches.insert(m_touches.end(), touches.begin(), touches.end());
    }
    if (!isFinished()) {
        switch (phase) {
            case TouchPhase::Began:
                touchesBegan(touches, event);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                touchesMoved(touches, event);
                break;
            case TouchPhase::Ended:
                touchesEnded(touches, event);
                break;
            case TouchPhase::Cancelled:
                touchesCancelled(touches, event);
                break;
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Taken while the lifted touches still count, so that locationInView() has an answer once
        // none is down.
        m_lastLocation = locationInView(nullptr);
        for (const auto& touch : touches) {
            m_touches.erase(std::remove(m_touches.begin(), m_touches.end(), touch), m_touches.end());
        }
    }
}

void GestureRecognizer::touchesCancelled(const Touches&, const Event&) {
    // Cancelled runs the actions and Failed does not, so a gesture that never began ends silently.
    setState(isActive() ? State::Cancelled : State::Failed);
}

void GestureRecognizer::sequenceEnded() {
    // Set directly and not through setState(), as no permission is needed to go back.
    m_state = State::Possible;
    m_touches.clear();
    reset();
}

void GestureRecognizer::failBecauseOf(GestureRecognizer&) {
    // A recognizer that has already begun or finished keeps its state.
    if (m_state == State::Possible) {
        m_state = State::Failed;
    }
}

void GestureRecognizer::setState(State state) {
    if (m_state == State::Possible && (state == State::Began || state == State::Ended)) {
        auto view = this->view();
        auto window = view ? view->window() : nullptr;
        auto delegate = this->delegate();
        // The delegate is asked first, and the router only if it agrees. A recognizer whose view
        // is in no window skips the router.
        if ((delegate && !delegate->gestureRecognizerShouldBegin(*this)) ||
            (window && !window->touchRouter().mayBegin(*this))) {
            m_state = State::Failed;
            return;
        }
        m_state = state;
        if (window) {
            // The state is already set when the router hears of it, and the actions have not yet
            // run.
            window->touchRouter().didBegin(*this);
        }
    } else {
        m_state = state;
    }
    if (state != State::Possible && state != State::Failed) {
        // An action may drop the last other reference to the recognizer or add a target, so the
        // loop holds a reference and walks a copy. The recognizer must therefore be owned by a
        // shared_ptr.
        auto keep = shared_from_this();
        auto actions = m_actions;
        for (const auto& action : actions) {
            action(*this);
        }
    }
}

}  // namespace plat::ui
