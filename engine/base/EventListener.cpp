/*
 * Stores the callback, type and id handed up by a derived listener's init; the fixed priority and
 * the node keep their defaults.
 */
#include "engine/base/EventListener.h"

namespace lumo2d {

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    m_onEvent = callback;
    m_type = type;
    m_listenerID = listenerID;
    m_isRegistered = false;
    m_paused = true;
    m_isEnabled = true;
    return true;
}

bool EventListener::checkAvailable() {
    return static_cast<bool>(m_onEvent);
}

}  // namespace lumo2d
