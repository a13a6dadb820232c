#pragma once
// Hears accelerometer samples; it is always made with its callback and always available.

#include "engine/base/Acceleration.h"
#include "engine/base/EventListener.h"

#include <functional>

namespace lumo2d {

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    using Callback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const Callback& callback);

    EventListenerAcceleration() = default;
    bool init(const Callback& callback);
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    Callback onAccelerationEvent;
};

}  // namespace lumo2d
