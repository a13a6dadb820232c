/*
 * Routes a general event to a callback for custom events, through a lambda that casts the event
 * first.
 */
#include "engine/base/EventListenerCustom.h"

namespace lumo2d {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback) {
    return createListener<EventListenerCustom>(eventName, callback);
}

bool EventListenerCustom::init(const ListenerID& listenerId, const Callback& callback) {
    m_onCustomEvent = callback;
    auto routing = [this](Event* event) {
        if (m_onCustomEvent) {
            m_onCustomEvent(static_cast<EventCustom*>(event));
        }
    };
    return EventListener::init(Type::CUSTOM, listenerId, routing);
}

// After init the base test passes even for an empty callback, because the routing lambda is set;
// the second test catches that case.
bool EventListenerCustom::checkAvailable() {
    return EventListener::checkAvailable() && m_onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone() {
    return create(getListenerID(), m_onCustomEvent);
}

}  // namespace lumo2d
