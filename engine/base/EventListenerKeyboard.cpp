/*
 * Sends a keyboard event to one of two public callbacks, chosen by its pressed flag. Both are
 * empty after create, so a new listener is not available until its owner sets at least one.
 */
#include "engine/base/EventListenerKeyboard.h"

namespace lumo2d {

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createListener<EventListenerKeyboard>();
}

bool EventListenerKeyboard::init() {
    auto routing = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) {
                onKeyPressed(keyboardEvent->getKeyCode(), event);
            }
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, routing);
}

bool EventListenerKeyboard::checkAvailable() {
    return onKeyPressed || onKeyReleased;
}

// The callbacks are copied by hand because create takes none; changing the original's callbacks
// later does not affect the copy.
EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* listener = create();
    if (listener) {
        listener->onKeyPressed = onKeyPressed;
        listener->onKeyReleased = onKeyReleased;
    }
    return listener;
}

}  // namespace lumo2d
