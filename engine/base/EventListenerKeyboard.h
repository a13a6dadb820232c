#pragma once
// Hears key presses and releases: a press reaches only onKeyPressed, a release only onKeyReleased.

#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListener.h"

#include <functional>

namespace lumo2d {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    EventListenerKeyboard() = default;
    bool init();
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;
};

}  // namespace lumo2d
