#pragma once
// Moves the keyboard focus with the arrow keys: a key press asks the first focused widget for the
// next one in that direction, which becomes the first focused widget. Its keyboard listener sits on
// the director's event dispatcher from construction until destruction. Held by a shared pointer: a
// key press keeps it alive until its handler returns, whoever drops it meanwhile. Main thread only.

#include "engine/base/EventKeyboard.h"

#include <memory>

namespace lumo2d {
class EventDispatcher;
class EventListenerKeyboard;
}  // namespace lumo2d

namespace lumo2d::ui {

class Widget;

class FocusNavigator : public std::enable_shared_from_this<FocusNavigator> {
public:
    FocusNavigator();
    ~FocusNavigator();
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    // Not retained.
    void setFirstFocusedWidget(Widget* widget) { m_firstFocusedWidget = widget; }
    Widget* getFirstFocusedWidget() const { return m_firstFocusedWidget; }

private:
    void onKeypadKeyPressed(EventKeyboard::KeyCode keyCode);

    EventDispatcher* m_dispatcher;              // retained
    EventListenerKeyboard* m_keyboardListener;  // retained
    Widget* m_firstFocusedWidget = nullptr;
};

}  // namespace lumo2d::ui
