#pragma once
// A key pressed or released. Nothing on this platform produces keyboard events; listeners for them
// can still exist, so the key codes are only the few a game might name.

#include "engine/base/Event.h"

namespace lumo2d {

class EventKeyboard : public Event {
public:
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_BACK,
        KEY_MENU,
        KEY_ENTER,
        KEY_ESCAPE,
        KEY_SPACE,
        KEY_BACKSPACE,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW
    };

    EventKeyboard(KeyCode keyCode, bool isPressed)
        : Event(Type::KEYBOARD), m_keyCode(keyCode), m_isPressed(isPressed) {}

    KeyCode getKeyCode() const { return m_keyCode; }
    bool isPressed() const { return m_isPressed; }

private:
    KeyCode m_keyCode;
    bool m_isPressed;
};

}  // namespace lumo2d
