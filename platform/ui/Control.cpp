/*
 * Keeps a control's state and list of targets, and turns touches into control events. Each touch
 * handler updates the highlight before it sends, so an action that reads state() sees the new
 * value. Subclasses follow the finger through the tracking hooks.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace plat::ui {

int Control::addTarget(Action action, unsigned events) {
    m_targets.push_back({m_nextId, std::move(action), events});
    return m_nextId++;
}

void Control::removeTarget(int id) {
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [id](const Target& t) { return t.id == id; }),
                    m_targets.end());
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may drop the last outside reference to this control; this one keeps it alive until
    // the loop ends. The control must already be owned by a shared_ptr.
    auto keep = shared_from_this();
    // Actions may add or remove targets, so the loop runs over a copy. A target removed during a
    // send is still called in that send.
    auto targets = m_targets;
    for (const auto& target : targets) {
        // A target whose mask matches several of the sent bits is called once.
        if (target.events & events) {
            target.action(*this);
        }
    }
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    setNeedsDisplay();
}

unsigned Control::state() const {
    return (m_highlighted ? unsigned(ControlStateHighlighted) : 0u) |
           (m_enabled ? 0u : unsigned(ControlStateDisabled)) | (m_selected ? unsigned(ControlStateSelected) : 0u);
}

std::shared_ptr<View> Control::hitTest(const Point& point) {
    // A disabled control returns no view, so its subviews cannot be hit through it either.
    return m_enabled ? View::hitTest(point) : nullptr;
}

void Control::touchesBegan(const Touches& touches, const Event&) {
    Point p = touches.front()->locationInView(this);
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown |
                                (touches.front()->tapCount() > 1 ? unsigned(ControlEventTouchDownRepeat) : 0u));
    beginTracking(p);
}

void Control::touchesMoved(const Touches& touches, const Event&) {
    Point p = touches.front()->locationInView(this);
    bool inside = pointInside(p);
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside);
    continueTracking(p);
}

void Control::touchesEnded(const Touches& touches, const Event&) {
    Point p = touches.front()->locationInView(this);
    setHighlighted(false);
    // Tracking ends before the actions run, so they see whatever the subclass settled on.
    endTracking(p);
    sendActionsForControlEvents(pointInside(p) ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touches&, const Event&) {
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::setContentVerticalAlignment(ControlContentVerticalAlignment alignment) {
    m_verticalAlignment = alignment;
    setNeedsDisplay();
}

}  // namespace plat::ui
