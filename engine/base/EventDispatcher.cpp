#include "engine/base/EventDispatcher.h"

namespace lumo2d {

void EventDispatcher::dispatchEvent(Event* event) {
    if (m_isEnabled && m_observer) {
        m_observer(event);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node*, bool) {}

void EventDispatcher::pauseEventListenersForTarget(Node*, bool) {}

void EventDispatcher::resumeEventListenersForTarget(Node*, bool) {}

void EventDispatcher::setDirtyForNode(Node*) {}

}  // namespace lumo2d
