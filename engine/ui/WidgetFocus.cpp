// The widget's keyboard focus: the focused widget of the process, the optional arrow-key navigator,
// and the search for the next widget to focus.

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventFocus.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Widget.h"

#include <initializer_list>
#include <memory>

namespace lumo2d::ui {

namespace {

// Set when a widget gains focus and cleared only by forgetFocus() and resetFocusForTesting().
// setFocused(false) leaves it alone, so it may name a widget whose m_focused is already false.
Widget* s_focusedWidget = nullptr;  // not retained
std::shared_ptr<FocusNavigator> s_focusNavigator;

}  // namespace

Widget* Widget::getCurrentFocusedWidget() {
    return s_focusedWidget;
}

void Widget::enableDpadNavigation(bool enable) {
    if (!enable) {
        s_focusNavigator.reset();
    } else if (!s_focusNavigator) {
        s_focusNavigator = std::make_shared<FocusNavigator>();
        s_focusNavigator->setFirstFocusedWidget(s_focusedWidget);
    }
}

void Widget::resetFocusForTesting() {
    s_focusNavigator.reset();
    s_focusedWidget = nullptr;
}

void Widget::forgetFocus() {
    if (s_focusedWidget == this) {
        // The navigator goes along with the focused widget, so arrow keys need
        // enableDpadNavigation(true) again afterwards.
        s_focusNavigator.reset();
        s_focusedWidget = nullptr;
    } else if (s_focusNavigator && s_focusNavigator->getFirstFocusedWidget() == this) {
        // The next arrow key would otherwise start from a destroyed widget.
        s_focusNavigator->setFirstFocusedWidget(nullptr);
    }
}

void Widget::setFocused(bool focus) {
    m_focused = focus;
    if (focus) {
        s_focusedWidget = this;
        if (s_focusNavigator) {
            s_focusNavigator->setFirstFocusedWidget(this);
        }
    }
}

// Works on its two arguments, not on this widget, and runs no callbacks. With a null gained,
// s_focusedWidget and the navigator's starting widget stay as they were.
void Widget::onFocusChange(Widget* lost, Widget* gained) {
    if (lost != nullptr) {
        lost->m_focused = false;
    }
    if (gained != nullptr) {
        gained->m_focused = true;
        s_focusedWidget = gained;
        if (s_focusNavigator) {
            s_focusNavigator->setFirstFocusedWidget(gained);
        }
    }
}

void Widget::dispatchFocusEvent(Widget* losing, Widget* gaining) {
    // A caller may name a loser that does not hold the focus; the recorded holder, possibly null,
    // then takes its place. If that turns out to be the gaining widget, nobody is told.
    if (losing != nullptr && !losing->isFocused()) {
        losing = s_focusedWidget;
    }
    if (losing == gaining) {
        return;
    }
    // A callback may remove either widget from the scene: both live until everyone is told.
    for (Widget* widget : {losing, gaining}) {
        if (widget != nullptr) {
            widget->retain();
        }
    }
    if (gaining != nullptr && gaining->onFocusChanged) {
        gaining->onFocusChanged(losing, gaining);
    }
    if (losing != nullptr && losing->onFocusChanged) {
        losing->onFocusChanged(losing, gaining);
    }
    // The event lives on the stack, so a listener must not keep its address.
    EventFocus event(losing, gaining);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    for (Widget* widget : {losing, gaining}) {
        if (widget != nullptr) {
            widget->release();
        }
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (onNextFocusedWidget && onNextFocusedWidget(direction) != nullptr) {
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    const bool currentIsPanel = current != nullptr && current->isLayoutPanel();
    // Returning current means the focus stays where it is.
    if (!isFocused() && !currentIsPanel) {
        return current;
    }
    auto* parent = dynamic_cast<Widget*>(m_parent);
    if (parent != nullptr && parent->isLayoutPanel()) {
        return parent->findNextFocusedWidget(direction, current);
    }
    // The outermost panel loops the focus.
    return currentIsPanel ? current->findNextFocusedWidget(direction, current) : current;
}

}  // namespace lumo2d::ui
