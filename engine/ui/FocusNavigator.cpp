/*
 * Turns arrow key presses into focus moves. The constructor hooks a keyboard listener into the
 * director's dispatcher, the handler maps the key to a direction and stores the widget its search
 * returns, and the destructor unhooks the listener.
 */
#include "engine/ui/FocusNavigator.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/ui/Widget.h"

namespace lumo2d::ui {

namespace {

constexpr int kKeyboardEventPriority = 1;

}  // namespace

FocusNavigator::FocusNavigator()
    : m_dispatcher(Director::getInstance()->getEventDispatcher()), m_keyboardListener(EventListenerKeyboard::create()) {
    m_dispatcher->retain();
    m_keyboardListener->retain();
    m_keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event*) { onKeypadKeyPressed(keyCode); };
    m_dispatcher->addEventListenerWithFixedPriority(m_keyboardListener, kKeyboardEventPriority);
}

FocusNavigator::~FocusNavigator() {
    // The listener's lambda holds a raw this, so it has to leave the dispatcher before the
    // navigator is gone. The two releases balance the retains in the constructor.
    m_dispatcher->removeEventListener(m_keyboardListener);
    m_keyboardListener->release();
    m_dispatcher->release();
}

void FocusNavigator::onKeypadKeyPressed(EventKeyboard::KeyCode keyCode) {
    // A focus callback may destroy the focused widget, which drops the navigator.
    const std::shared_ptr<FocusNavigator> keepAlive = weak_from_this().lock();
    if (m_firstFocusedWidget == nullptr) {
        return;
    }
    Widget::FocusDirection direction;
    switch (keyCode) {
        case EventKeyboard::KeyCode::KEY_LEFT_ARROW:
            direction = Widget::FocusDirection::LEFT;
            break;
        case EventKeyboard::KeyCode::KEY_RIGHT_ARROW:
            direction = Widget::FocusDirection::RIGHT;
            break;
        case EventKeyboard::KeyCode::KEY_UP_ARROW:
            direction = Widget::FocusDirection::UP;
            break;
        case EventKeyboard::KeyCode::KEY_DOWN_ARROW:
            direction = Widget::FocusDirection::DOWN;
            break;
        default:
            return;
    }
    // A null result makes later arrow presses do nothing until a new widget is set. The member is
    // written after the search has run its callbacks, so keepAlive must last beyond this line.
    m_firstFocusedWidget = m_firstFocusedWidget->findNextFocusedWidget(direction, m_firstFocusedWidget);
}

}  // namespace lumo2d::ui
