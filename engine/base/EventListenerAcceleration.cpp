/*
 * Wraps an acceleration callback in a general event callback that casts the event and hands on its
 * sample.
 */
#include "engine/base/EventListenerAcceleration.h"

#include "engine/base/EventAcceleration.h"

namespace lumo2d {

const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const Callback& callback) {
    return createListener<EventListenerAcceleration>(callback);
}

bool EventListenerAcceleration::init(const Callback& callback) {
    // The lambda looks up the member when an event arrives, so setting it after the base init is
    // in time.
    auto routing = [this](Event* event) {
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        onAccelerationEvent(const_cast<Acceleration*>(&accelerationEvent->getAcceleration()), event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, routing)) {
        return false;
    }
    onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable() {
    return true;
}

// Going through create gives the copy a routing lambda that captures the copy, not this listener.
EventListenerAcceleration* EventListenerAcceleration::clone() {
    return create(onAccelerationEvent);
}

}  // namespace lumo2d
