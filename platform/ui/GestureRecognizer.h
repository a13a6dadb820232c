#pragma once
// The base of tap, long-press, swipe, pan and pinch recognizers. The window's touch router hands
// a recognizer the touches that land on its view or the view's descendants (when its delegate lets
// it receive them), before the view itself gets them. When a recognizer begins or recognizes, its
// delegate may still refuse; otherwise the other recognizers of the sequence that are still
// possible fail unless one of the two delegates lets them recognise simultaneously, and with
// cancelsTouchesInView the views get touchesCancelled. Actions run on Began, Changed, Ended
// (recognized) and Cancelled. Every recognizer goes back to Possible when the sequence ends.

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    virtual std::string className() const = 0;

    void addTarget(Action action);
    GestureRecognizerState state() const { return m_state; }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }

    // The centroid of its touches (the last one while none is down).
    virtual Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return m_touches.size(); }
    const Touches& touches() const { return m_touches; }

    // The router's side.
    void receiveTouches(const Touches& touches, TouchPhase phase, const Event& event);
    void sequenceEnded();
    void failBecauseOf(GestureRecognizer& winner);
    bool isActive() const;
    bool isFinished() const;
    void attachTo(const std::weak_ptr<View>& view) { m_view = view; }

protected:
    virtual void touchesBegan(const Touches&, const Event&) {}
    virtual void touchesMoved(const Touches&, const Event&) {}
    virtual void touchesEnded(const Touches&, const Event&) {}
    virtual void touchesCancelled(const Touches&, const Event&);
    // Back to the initial values when the sequence ends.
    virtual void reset() {}
    // Moves the state; leaving Possible for Began or Ended asks the delegate and the router.
    void setState(GestureRecognizerState state);

private:
    std::vector<Action> m_actions;
    std::weak_ptr<View> m_view;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    GestureRecognizerState m_state = GestureRecognizerState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    Touches m_touches;
    Point m_lastLocation;  // window coordinates
};

}  // namespace plat::ui
