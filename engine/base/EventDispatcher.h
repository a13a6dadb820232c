#pragma once
// Routes events to their listeners. This dispatcher holds no listeners yet: it keeps its enabled
// flag and accepts every call a node or the director makes, and delivers nothing. A test may watch
// what is dispatched through the observer.

#include "engine/base/Ref.h"

#include <functional>

namespace lumo2d {

class Event;
class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override = default;

    void dispatchEvent(Event* event);

    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setDirtyForNode(Node* node);

    void setEnabled(bool isEnabled) { m_isEnabled = isEnabled; }
    bool isEnabled() const { return m_isEnabled; }

    void setDispatchObserverForTesting(std::function<void(Event*)> observer) { m_observer = std::move(observer); }

private:
    bool m_isEnabled = false;
    std::function<void(Event*)> m_observer;
};

}  // namespace lumo2d
