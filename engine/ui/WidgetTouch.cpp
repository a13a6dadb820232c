// The widget's touch handling: claiming a touch, the pressed look that follows the finger, and the
// events reported to the widget's listeners and its widget ancestors.

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"
#include "engine/ui/Widget.h"

namespace lumo2d::ui {

void Widget::setTouchEnabled(bool enabled) {
    // Repeating the same value must do nothing: a second listener would replace the pointer to the
    // first, and a second disable would release a null one.
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (enabled) {
        m_touchListener = EventListenerTouchOneByOne::create();
        // Balances the release() in the disabling branch, since create() hands back an
        // autoreleased object.
        m_touchListener->retain();
        m_touchListener->setSwallowTouches(true);
        // The lambdas hold a bare this and call the virtual hooks, so overrides in subclasses run.
        // The listener must not fire after the widget is gone.
        m_touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        m_touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        m_touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        m_touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_touchListener, this);
    } else {
        m_eventDispatcher->removeEventListener(m_touchListener);
        m_touchListener->release();
        m_touchListener = nullptr;
    }
}

void Widget::addTouchEventListener(Ref* target, TouchEventSelector selector) {
    // Kept apart from the callback: setting one does not replace the other, and reportTouchEvent()
    // tells both.
    m_touchEventListener = target;
    m_touchEventSelector = selector;
}

bool Widget::hitTest(const Vec2& point) {
    // The test is made in the widget's own space, so its scale and rotation count and the
    // rectangle starts at (0, 0) whatever the anchor.
    const Vec2 local = convertToNodeSpace(point);
    return Rect(0.0f, 0.0f, m_contentSize.width, m_contentSize.height).containsPoint(local);
}

bool Widget::isTouchable() {
    if (!isVisible() || !isEnabled()) {
        return false;
    }
    for (Widget* widget = getAncestorWidget(this); widget != nullptr; widget = getAncestorWidget(widget)) {
        if (!widget->isEnabled()) {
            return false;
        }
    }
    // Visibility is checked on every ancestor node, plain ones included, while the loop above can
    // ask only widgets whether they are enabled.
    for (Node* node = m_parent; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    for (Widget* parent = getWidgetParent(); parent != nullptr; parent = parent->getWidgetParent()) {
        if (parent->isClippingEnabled() && !parent->hitTest(point)) {
            return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // Cleared first, so a refused touch leaves no hit from an earlier one.
    m_hit = false;
    if (!isTouchable()) {
        return false;
    }
    m_touchBeganPosition = touch->getLocation();
    if (!hitTest(m_touchBeganPosition) || !isClippingParentContainsPoint(m_touchBeganPosition)) {
        return false;
    }
    m_hit = true;
    // The pressed look comes first, then the widget ancestors, then the widget's own listeners, so
    // a listener already finds the widget highlighted.
    setHighlighted(true);
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
    }
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    // Only the widget's own rectangle counts here, not the clipping panels asked in
    // onTouchBegan(). Sliding off drops the pressed look and sliding back restores it.
    setHighlighted(hitTest(touch->getLocation()));
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    }
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(TouchEventType::ENDED, this, touch);
    }
    // Read after the ancestors were told and before the look is cleared. An ancestor that takes
    // the highlight off the sender thus turns the ENDED into a CANCELED, as does a finger lifted
    // outside the widget.
    const bool highlighted = m_highlight;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch*, Event*) {
    setHighlighted(false);
    cancelUpEvent();
}

// The base only passes the event upwards. An override that does not call it keeps the event from
// the widgets above.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(event, sender, touch);
    }
}

void Widget::pushDownEvent() {
    reportTouchEvent(TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    reportTouchEvent(TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    reportTouchEvent(TouchEventType::ENDED);
}

// Serves both a release without the highlight and a touch cancelled by the system; listeners get
// CANCELED for either.
void Widget::cancelUpEvent() {
    reportTouchEvent(TouchEventType::CANCELED);
}

void Widget::reportTouchEvent(TouchEventType type) {
    // A listener may remove this widget from its parent: it lives until both have been told.
    retain();
    if (m_touchEventCallback) {
        m_touchEventCallback(this, type);
    }
    if (m_touchEventListener != nullptr && m_touchEventSelector != nullptr) {
        (m_touchEventListener->*m_touchEventSelector)(this, type);
    }
    release();
}

}  // namespace lumo2d::ui
